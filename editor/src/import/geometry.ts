// Sizes and crops used when preparing panoramas for export.

export const FULL_WIDTH_LIMIT = 6144;
export const SIZE_LIMIT_BYTES = 3_000_000;
export const LIGHT_WIDTH = 4096;
export const PREVIEW_WIDTH = 1024;
export const THUMBNAIL_WIDTH = 320;
export const THUMBNAIL_HEIGHT = 180;
export const THUMBNAIL_YAW_SPAN = 100;

export interface VariantSizes {
  fullWidth: number | null;
  lightWidth: number | null;
  previewWidth: number | null;
}

/** Which re-encoded copies a panorama of the given width and file size gets. */
export function panoramaVariantSizes(width: number, bytes: number): VariantSizes {
  const fullWidth = width > FULL_WIDTH_LIMIT || bytes > SIZE_LIMIT_BYTES ? Math.min(width, FULL_WIDTH_LIMIT) : null;
  const base = fullWidth ?? width;
  return {
    fullWidth,
    lightWidth: base > LIGHT_WIDTH ? LIGHT_WIDTH : null,
    previewWidth: base > PREVIEW_WIDTH * 1.5 ? PREVIEW_WIDTH : null,
  };
}

export interface ThumbnailCrop {
  /** Left edge of the crop in source pixels (may be negative or beyond the width: it wraps). */
  left: number;
  top: number;
  width: number;
  height: number;
  /** Scale from source pixels to thumbnail pixels. */
  scale: number;
}

/** The part of an equirectangular picture (W × H) that a scene thumbnail shows around its starting view. */
export function thumbnailCrop(width: number, height: number, yaw = 0, pitch = 0): ThumbnailCrop {
  const cropWidth = (width * THUMBNAIL_YAW_SPAN) / 360;
  const cropHeight = (cropWidth * THUMBNAIL_HEIGHT) / THUMBNAIL_WIDTH;
  const middle = height / 2 - (pitch / 180) * height;
  const top = Math.max(0, Math.min(height - cropHeight, middle - cropHeight / 2));
  const fraction = ((((yaw - 90) / 360) % 1) + 1) % 1;
  return { left: fraction * width - cropWidth / 2, top, width: cropWidth, height: cropHeight, scale: THUMBNAIL_WIDTH / cropWidth };
}

export interface DrawPart {
  /** Source rectangle inside the picture. */
  sx: number;
  sy: number;
  sw: number;
  sh: number;
  /** Destination rectangle in the thumbnail. */
  dx: number;
  dy: number;
  dw: number;
  dh: number;
}

/**
 * The crop drawn three times, shifted by −W, 0 and +W and each clipped to the picture, so a crop that
 * crosses the left or right edge wraps around. Only the non-empty parts are returned.
 */
export function wrappedCropParts(width: number, crop: ThumbnailCrop): DrawPart[] {
  const parts: DrawPart[] = [];
  for (const shift of [-width, 0, width]) {
    const left = crop.left + shift;
    const sx = Math.max(0, left);
    const ex = Math.min(width, left + crop.width);
    if (ex <= sx) continue;
    parts.push({
      sx,
      sy: crop.top,
      sw: ex - sx,
      sh: crop.height,
      dx: (sx - left) * crop.scale,
      dy: 0,
      dw: (ex - sx) * crop.scale,
      dh: crop.height * crop.scale,
    });
  }
  return parts;
}

/** Cover-fit of a picture into the thumbnail: scale and offsets. */
export function coverFit(width: number, height: number): { scale: number; dx: number; dy: number } {
  const scale = Math.max(THUMBNAIL_WIDTH / width, THUMBNAIL_HEIGHT / height);
  return { scale, dx: (THUMBNAIL_WIDTH - width * scale) / 2, dy: (THUMBNAIL_HEIGHT - height * scale) / 2 };
}

/** The time a video thumbnail is taken at: one second, or half the length when shorter than two. */
export function videoThumbnailTime(duration: number): number {
  const length = Number.isFinite(duration) && duration > 0 ? duration : 2;
  return Math.min(1, length / 2);
}

/** A JPEG made from a picture: its size, its quality and the parts of the picture drawn into it. */
export interface JpegDrawing {
  /** What the JPEG is for: `full`, `light` or `preview` (panorama copies), `thumbnail`, or a caller's own name. */
  name: string;
  width: number;
  height: number;
  quality: number;
  parts: DrawPart[];
}

/**
 * How the JPEGs of a picture follow from its size: the panorama copies (which depend on the file's
 * size), a scene thumbnail around the starting view, a thumbnail picture cover-fitted, or drawings
 * fixed in advance.
 */
export type DrawingRecipe =
  | { kind: 'variants'; bytes: number }
  | { kind: 'view'; yaw: number; pitch: number }
  | { kind: 'cover' }
  | { kind: 'fixed'; drawings: JpegDrawing[] };

export const THUMBNAIL_QUALITY = 0.72;
const VARIANT_QUALITY = { full: 0.85, light: 0.8, preview: 0.6 } as const;

/** The whole picture drawn into a rectangle. */
const whole = (width: number, height: number, dx: number, dy: number, dw: number, dh: number): DrawPart => ({
  sx: 0, sy: 0, sw: width, sh: height, dx, dy, dw, dh,
});

/** The JPEGs a recipe asks of a picture of the given size (none when it has no size). */
export function drawingsFor(recipe: DrawingRecipe, width: number, height: number): JpegDrawing[] {
  if (recipe.kind === 'fixed') return recipe.drawings;
  if (!width || !height) return [];
  if (recipe.kind === 'variants') {
    const sizes = panoramaVariantSizes(width, recipe.bytes);
    const targets = [['full', sizes.fullWidth], ['light', sizes.lightWidth], ['preview', sizes.previewWidth]] as const;
    return targets
      .filter((target): target is readonly ['full' | 'light' | 'preview', number] => target[1] !== null)
      .map(([name, targetWidth]) => {
        const targetHeight = Math.round((height / width) * targetWidth);
        return { name, width: targetWidth, height: targetHeight, quality: VARIANT_QUALITY[name], parts: [whole(width, height, 0, 0, targetWidth, targetHeight)] };
      });
  }
  const thumbnail = { name: 'thumbnail', width: THUMBNAIL_WIDTH, height: THUMBNAIL_HEIGHT, quality: THUMBNAIL_QUALITY };
  if (recipe.kind === 'cover') {
    const fit = coverFit(width, height);
    return [{ ...thumbnail, parts: [whole(width, height, fit.dx, fit.dy, width * fit.scale, height * fit.scale)] }];
  }
  return [{ ...thumbnail, parts: wrappedCropParts(width, thumbnailCrop(width, height, recipe.yaw, recipe.pitch)) }];
}
