// The import paths that end on a hotspot: media placed by a click, marker images, info and gallery
// pictures and 3D models. Each asks for a file, imports it, and applies its operation to the document as
// it is once the import is done.

import type { MediaHotspotType, TourAsset, TourDocument } from '../model.ts';
import { mediaHotspotLabel } from '../model.ts';
import { baseName, MARKER_IMAGE_FILTER, MEDIA_FILTERS } from '../import/kinds.ts';
import { hotspotMediaImport, importSingleFile, modelImport, pictureImport } from '../import/pipeline.ts';
import type { ImportTarget, SingleImportPath } from '../import/pipeline.ts';
import { attachGalleryPicture, attachInfoPicture, attachMarkerImage, attachModel } from '../operations/hotspots.ts';
import type { EditResult } from '../operations/result.ts';
import { pickMediaFiles } from '../import/picked.ts';
import { startPlacement } from './placement.ts';
import type { Placing } from './placement.ts';

/** What storing a hotspot's file needs: an import's target, and placing for a new media hotspot. */
type HotspotFiling = ImportTarget & Placing;

async function pickAndImport(session: HotspotFiling, filter: string, path: SingleImportPath): Promise<TourAsset | null> {
  return importSingleFile(session, await pickMediaFiles(filter, false), path);
}

/** A media palette item: the file first, then the click on the panorama places it. */
export async function placeMedia(session: HotspotFiling, kind: MediaHotspotType): Promise<void> {
  const asset = await pickAndImport(session, MEDIA_FILTERS[kind], hotspotMediaImport(kind));
  if (asset) startPlacement(session, { kind, asset, label: mediaHotspotLabel(kind, { asset }) });
}

type Attach = (document: TourDocument, sceneId: string, hotspotId: string, asset: TourAsset) => EditResult | null;

function uploadFor(filter: string, path: SingleImportPath, attach: Attach) {
  return async (session: HotspotFiling, sceneId: string, hotspotId: string): Promise<void> => {
    const asset = await pickAndImport(session, filter, path);
    if (asset) session.apply(attach(session.getState().document, sceneId, hotspotId, asset));
  };
}

export const uploadMarkerImage = uploadFor(MARKER_IMAGE_FILTER, pictureImport, attachMarkerImage);
export const uploadInfoPicture = uploadFor(MEDIA_FILTERS.image, pictureImport, attachInfoPicture);
export const uploadGalleryPicture = uploadFor(MEDIA_FILTERS.image, pictureImport, attachGalleryPicture);
export const uploadModel = uploadFor(MEDIA_FILTERS.object, modelImport, (document, sceneId, hotspotId, asset) =>
  attachModel(document, sceneId, hotspotId, asset, baseName(asset.name) || asset.name),
);
