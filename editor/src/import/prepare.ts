// Export preparation of the media: lighter copies of large panoramas and small scene pictures.

import type { TourAsset, TourDocument } from '../model.ts';
import { isVideoPanoramaAsset, lightPanoramaAssetId, previewPanoramaAssetId } from '../model.ts';
import { videoThumbnailTime } from './geometry.ts';
import type { DrawingRecipe } from './geometry.ts';
import { drawOnPage, drawPicture } from './drawPicture.ts';
import { baseName } from './kinds.ts';

export type PanoramaVariants = Record<string, { light?: string; preview?: string }>;
export type SceneThumbnails = Record<string, string>;
export type ProgressCallback = (done: number, total: number) => void;

function loadVideoFrame(src: string): Promise<HTMLVideoElement> {
  return new Promise((resolve, reject) => {
    const video = document.createElement('video');
    video.muted = true;
    video.preload = 'auto';
    video.crossOrigin = 'anonymous';
    video.playsInline = true;
    video.onerror = () => reject(new Error('Could not decode video'));
    video.onloadedmetadata = () => {
      video.onseeked = () => resolve(video);
      video.currentTime = videoThumbnailTime(video.duration);
    };
    video.src = src;
  });
}

const bytesOfDataUrl = (dataUrl: string) => Math.round((dataUrl.length * 3) / 4);

function reencoded(asset: TourAsset, id: string, name: string, dataUrl: string): TourAsset {
  const { objectUrl: _objectUrl, ...rest } = asset;
  return { ...rest, id, name, dataUrl, mimeType: 'image/jpeg', sizeBytes: bytesOfDataUrl(dataUrl) };
}

/** Re-encodes oversized panoramas and adds the `-light` (4096) and `-preview` (1024) copies. */
export async function makePanoramaVariants(
  document: TourDocument,
  progress: ProgressCallback = () => {},
): Promise<{ document: TourDocument; panoramaVariants: PanoramaVariants }> {
  const used = new Set(document.scenes.map((scene) => scene.panoramaAssetId));
  const candidates = document.assets.filter(
    (asset) => asset.kind === 'panorama' && !isVideoPanoramaAsset(asset) && used.has(asset.id) && (asset.dataUrl || asset.objectUrl),
  );
  const replaced = new Map<string, TourAsset>();
  const added: TourAsset[] = [];
  const panoramaVariants: PanoramaVariants = {};
  for (let i = 0; i < candidates.length; i += 1) {
    const asset = candidates[i];
    progress(i, candidates.length);
    try {
      const bytes = asset.sizeBytes ?? (asset.dataUrl ? bytesOfDataUrl(asset.dataUrl) : 0);
      const jpegs = await drawPicture((asset.dataUrl || asset.objectUrl)!, { kind: 'variants', bytes });
      const base = baseName(asset.name) || 'panorama';
      const entry: { light?: string; preview?: string } = {};
      if (jpegs.full) replaced.set(asset.id, reencoded(asset, asset.id, `${base}.jpg`, jpegs.full));
      if (jpegs.light) {
        entry.light = lightPanoramaAssetId(asset.id);
        added.push(reencoded(asset, entry.light, `${base}-light.jpg`, jpegs.light));
      }
      if (jpegs.preview) {
        entry.preview = previewPanoramaAssetId(asset.id);
        added.push(reencoded(asset, entry.preview, `${base}-preview.jpg`, jpegs.preview));
      }
      if (entry.light || entry.preview) panoramaVariants[asset.id] = entry;
    } catch {
      // A panorama that cannot be decoded or resized keeps its original file.
    }
  }
  progress(candidates.length, candidates.length);
  const addedIds = new Set(added.map((a) => a.id));
  const assets = [
    ...document.assets.filter((a) => !addedIds.has(a.id)).map((a) => replaced.get(a.id) ?? a),
    ...added,
  ];
  return { document: { ...document, assets }, panoramaVariants };
}

/** A video's frame is drawn on the page: workers have no video elements. */
async function videoFrameJpegs(url: string, recipe: DrawingRecipe): Promise<Record<string, string>> {
  const video = await loadVideoFrame(url);
  return drawOnPage(video, video.videoWidth, video.videoHeight, recipe);
}

/** A 320 × 180 JPEG of each scene: its thumbnail picture, or the panorama around the starting view. */
export async function makeSceneThumbnails(document: TourDocument): Promise<SceneThumbnails> {
  const result: SceneThumbnails = {};
  for (const scene of document.scenes) {
    const thumb = scene.thumbnailAssetId ? document.assets.find((a) => a.id === scene.thumbnailAssetId) : undefined;
    const source = thumb ?? document.assets.find((a) => a.id === scene.panoramaAssetId);
    const url = source?.dataUrl || source?.objectUrl;
    if (!source || !url) continue;
    try {
      const recipe: DrawingRecipe = thumb ? { kind: 'cover' } : { kind: 'view', yaw: scene.initialView?.yaw ?? 0, pitch: scene.initialView?.pitch ?? 0 };
      const jpegs = (source.mimeType ?? '').startsWith('video/') ? await videoFrameJpegs(url, recipe) : await drawPicture(url, recipe);
      if (jpegs.thumbnail) result[scene.id] = jpegs.thumbnail;
    } catch {
      // No picture for this scene; the player falls back to its own.
    }
  }
  return result;
}
