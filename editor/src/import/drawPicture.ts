// A picture's JPEGs (panorama copies, scene thumbnails), made in the picture worker where it makes
// exactly the page's bytes, and on the page otherwise.
//
// Engines do not all resize alike off the page:
// - Chromium draws an <img> through its image decode cache: a downscale by half or more is drawn
//   bilinearly from the next larger mip level, which for a JPEG is decoded at a reduced DCT scale; an
//   ImageBitmap is drawn with trilinear mipmaps of the full decode. The worker's downscales differ.
// - WebKitGTK draws a whole picture alike from both, but a part of a large picture (a thumbnail's crop
//   from an 8192 × 4096 panorama) differs by a few levels in a few 8 × 8 blocks.
// So crops are always drawn on the page, and whole pictures in the worker once a tiny picture drawn
// both ways has come out byte for byte the same.

import { drawingsFor } from './geometry.ts';
import type { DrawingRecipe, JpegDrawing } from './geometry.ts';
import { inWorker } from './offThread.ts';
import { paint } from './paint.ts';
import type { Jpegs } from './paint.ts';

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.src = src;
    image.decode().then(() => resolve(image), () => reject(new Error('Could not decode image')));
  });
}

/** Draws the recipe's JPEGs of a decoded picture (or video frame) of the given size on the page. */
export function drawOnPage(media: CanvasImageSource, width: number, height: number, recipe: DrawingRecipe): Jpegs {
  const jpegs: Jpegs = {};
  for (const drawing of drawingsFor(recipe, width, height)) {
    const canvas = document.createElement('canvas');
    canvas.width = drawing.width;
    canvas.height = drawing.height;
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('Canvas not available');
    paint(ctx, media, drawing);
    jpegs[drawing.name] = canvas.toDataURL('image/jpeg', drawing.quality);
  }
  return jpegs;
}

async function drawUrlOnPage(url: string, recipe: DrawingRecipe): Promise<Jpegs> {
  const image = await loadImage(url);
  return drawOnPage(image, image.naturalWidth, image.naturalHeight, recipe);
}

// ---------------------------------------------------------------------------------------------------
// Does the worker draw exactly as the page does?

const CHECK_WIDTH = 96;
const CHECK_HEIGHT = 48;

/** A tiny JPEG of gradients and stripes, made on the page. */
function checkPicture(): string {
  const canvas = document.createElement('canvas');
  canvas.width = CHECK_WIDTH;
  canvas.height = CHECK_HEIGHT;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('Canvas not available');
  const gradient = ctx.createLinearGradient(0, 0, CHECK_WIDTH, CHECK_HEIGHT);
  gradient.addColorStop(0, '#1d4e89');
  gradient.addColorStop(0.5, '#f2c14e');
  gradient.addColorStop(1, '#d1495b');
  ctx.fillStyle = gradient;
  ctx.fillRect(0, 0, CHECK_WIDTH, CHECK_HEIGHT);
  ctx.fillStyle = '#0b3d2e';
  for (let x = 3; x < CHECK_WIDTH; x += 7) ctx.fillRect(x, 0, 2, CHECK_HEIGHT);
  return canvas.toDataURL('image/jpeg', 0.92);
}

/** Whole-picture downscales that pick different filters (a little, by half, by more), and 1:1. */
function checkDrawings(): JpegDrawing[] {
  const whole = (name: string, width: number, height: number, quality: number): JpegDrawing => ({
    name,
    width,
    height,
    quality,
    parts: [{ sx: 0, sy: 0, sw: CHECK_WIDTH, sh: CHECK_HEIGHT, dx: 0, dy: 0, dw: width, dh: height }],
  });
  return [whole('same', CHECK_WIDTH, CHECK_HEIGHT, 0.85), whole('three-quarters', 72, 36, 0.8), whole('half', 48, 24, 0.8), whole('fifth', 19, 10, 0.6)];
}

/** The recipe's JPEGs of a picture drawn both ways (the worker's null where none runs or it failed). */
export async function drawBothWays(url: string, recipe: DrawingRecipe): Promise<{ inWorker: Jpegs | null; onPage: Jpegs }> {
  const onPage = await drawUrlOnPage(url, recipe);
  const running = inWorker<Jpegs>({ kind: 'draw', source: url, recipe });
  return { inWorker: running ? await running.catch(() => null) : null, onPage };
}

const sameJpegs = (a: Jpegs, b: Jpegs) =>
  Object.keys(a).length === Object.keys(b).length && Object.keys(a).every((name) => a[name] === b[name]);

let verdict: boolean | undefined;

/**
 * True when the worker draws the check picture byte for byte as the page does. Learnt once a worker
 * has run the check (a worker that fails it, or cannot draw at all, draws nothing); while none runs
 * (turned off), false and asked again later.
 */
export async function workerDrawsExactly(): Promise<boolean> {
  if (verdict !== undefined) return verdict;
  const picture = checkPicture();
  const recipe: DrawingRecipe = { kind: 'fixed', drawings: checkDrawings() };
  const running = inWorker<Jpegs>({ kind: 'draw', source: picture, recipe });
  if (!running) return false;
  const [inWorkerJpegs, onPage] = await Promise.all([running.catch(() => null), drawUrlOnPage(picture, recipe)]);
  verdict = inWorkerJpegs !== null && sameJpegs(inWorkerJpegs, onPage);
  return verdict;
}

/** Recipes that draw the whole picture (panorama copies, a cover-fitted thumbnail picture), not a crop. */
const drawsWholePicture = (recipe: DrawingRecipe) => recipe.kind !== 'view';

/**
 * The recipe's JPEGs of the picture behind a URL: in the worker where it draws exactly as the page,
 * on the page otherwise or when the worker fails.
 */
export async function drawPicture(url: string, recipe: DrawingRecipe): Promise<Jpegs> {
  if (drawsWholePicture(recipe) && (await workerDrawsExactly())) {
    const running = inWorker<Jpegs>({ kind: 'draw', source: url, recipe });
    if (running) {
      try {
        return await running;
      } catch {
        // The page tries itself (a scheme the worker may not fetch, a picture only the page decodes).
      }
    }
  }
  return drawUrlOnPage(url, recipe);
}
