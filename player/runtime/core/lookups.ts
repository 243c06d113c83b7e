// Lookups over the embedded tour: scenes, assets, media sources and scene thumbnails.

import {
  assetById as documentAssetById,
  assetSource,
  isVideoPanoramaAsset,
  sceneById as documentSceneById,
  type TourAsset,
  type TourScene,
} from '../../../document/index.ts';
import { thumbnailsBySceneId, tourProject } from './embedded.ts';

export { isVideoPanoramaAsset };

export function sceneById(id: string | null | undefined): TourScene | undefined {
  return documentSceneById(tourProject(), id);
}

export function assetById(id: string | null | undefined): TourAsset | undefined {
  return documentAssetById(tourProject(), id);
}

/** The media address of an asset: its inline data, else its packaged relative path, else "". */
export function sourceForAsset(asset: TourAsset | undefined): string | undefined {
  if (!asset) return undefined;
  return assetSource(asset) ?? '';
}

export function activeAssetFor(scene: TourScene | null | undefined): TourAsset | undefined {
  return assetById(scene?.panoramaAssetId);
}

/** A scene's small picture: its exported thumbnail, else its thumbnail or panorama asset. */
export function getSceneThumbnailSource(scene: TourScene | null | undefined): string {
  if (!scene) return '';
  const exported = thumbnailsBySceneId()[scene.id];
  if (exported) return exported;
  if (!scene.thumbnailAssetId && isVideoPanoramaAsset(activeAssetFor(scene))) return '';
  return sourceForAsset(assetById(scene.thumbnailAssetId)) || sourceForAsset(activeAssetFor(scene)) || '';
}
