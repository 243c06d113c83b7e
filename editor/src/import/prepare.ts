// Export preparation of the media: lighter copies of large panoramas and small scene pictures.

import type { TourAsset, TourDocument } from '../model.ts';
import { isVideoPanoramaAsset, lightPanoramaAssetId, previewPanoramaAssetId } from '../model.ts';
import {
  THUMBNAIL_HEIGHT,
  THUMBNAIL_WIDTH,
  coverFit,
  panoramaVariantSizes,
  thumbnailCrop,
  videoThumbnailTime,
  wrappedCropParts,
} from './geometry.ts';
import { baseName } from './kinds.ts';

export type PanoramaVariants = Record<string, { light?: string; preview?: string }>;
export type SceneThumbnails = Record<string, string>;
export type ProgressCallback = (done: number, total: number) => void;

export function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.decoding = 'async';
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('Could not decode image'));
    image.src = src;
  });
}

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

function surface(width: number, height: number): { canvas: HTMLCanvasElement; ctx: CanvasRenderingContext2D } {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('Canvas not available');
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  return { canvas, ctx };
}

function resizeToJpeg(image: HTMLImageElement, width: number, quality: number): string {
  const height = Math.round((image.naturalHeight / image.naturalWidth) * width);
  const { canvas, ctx } = surface(width, height);
  ctx.drawImage(image, 0, 0, width, height);
  return canvas.toDataURL('image/jpeg', quality);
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
      const image = await loadImage((asset.dataUrl || asset.objectUrl)!).catch(() => {
        throw new Error('Could not decode panorama');
      });
      const bytes = asset.sizeBytes ?? (asset.dataUrl ? bytesOfDataUrl(asset.dataUrl) : 0);
      const sizes = panoramaVariantSizes(image.naturalWidth, bytes);
      const base = baseName(asset.name) || 'panorama';
      const made: TourAsset[] = [];
      const entry: { light?: string; preview?: string } = {};
      let full: TourAsset | null = null;
      if (sizes.fullWidth) full = reencoded(asset, asset.id, `${base}.jpg`, resizeToJpeg(image, sizes.fullWidth, 0.85));
      if (sizes.lightWidth) {
        const id = lightPanoramaAssetId(asset.id);
        made.push(reencoded(asset, id, `${base}-light.jpg`, resizeToJpeg(image, sizes.lightWidth, 0.8)));
        entry.light = id;
      }
      if (sizes.previewWidth) {
        const id = previewPanoramaAssetId(asset.id);
        made.push(reencoded(asset, id, `${base}-preview.jpg`, resizeToJpeg(image, sizes.previewWidth, 0.6)));
        entry.preview = id;
      }
      if (full) replaced.set(asset.id, full);
      added.push(...made);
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

/** A 320 × 180 JPEG of each scene: its thumbnail picture, or the panorama around the starting view. */
export async function makeSceneThumbnails(document: TourDocument): Promise<SceneThumbnails> {
  const result: SceneThumbnails = {};
  for (const scene of document.scenes) {
    const thumb = scene.thumbnailAssetId ? document.assets.find((a) => a.id === scene.thumbnailAssetId) : undefined;
    const source = thumb ?? document.assets.find((a) => a.id === scene.panoramaAssetId);
    const url = source?.dataUrl || source?.objectUrl;
    if (!source || !url) continue;
    try {
      const isVideo = (source.mimeType ?? '').startsWith('video/');
      const media = isVideo ? await loadVideoFrame(url) : await loadImage(url);
      const width = isVideo ? (media as HTMLVideoElement).videoWidth : (media as HTMLImageElement).naturalWidth;
      const height = isVideo ? (media as HTMLVideoElement).videoHeight : (media as HTMLImageElement).naturalHeight;
      if (!width || !height) continue;
      const { canvas, ctx } = surface(THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT);
      if (thumb) {
        const fit = coverFit(width, height);
        ctx.drawImage(media, fit.dx, fit.dy, width * fit.scale, height * fit.scale);
      } else {
        const crop = thumbnailCrop(width, height, scene.initialView?.yaw ?? 0, scene.initialView?.pitch ?? 0);
        for (const part of wrappedCropParts(width, crop)) {
          ctx.drawImage(media, part.sx, part.sy, part.sw, part.sh, part.dx, part.dy, part.dw, part.dh);
        }
      }
      result[scene.id] = canvas.toDataURL('image/jpeg', 0.72);
    } catch {
      // No picture for this scene; the player falls back to its own.
    }
  }
  return result;
}
