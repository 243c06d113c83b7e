// Drawing a picture's JPEGs onto a 2D canvas: the same strokes on the page's canvas and on the picture
// worker's OffscreenCanvas, so both make the same pixels.

import type { JpegDrawing } from './geometry.ts';

type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

/** Paints a drawing's parts of `media` onto a fresh context of the drawing's size. */
export function paint(ctx: Context2D, media: CanvasImageSource, drawing: JpegDrawing): void {
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  for (const part of drawing.parts) ctx.drawImage(media, part.sx, part.sy, part.sw, part.sh, part.dx, part.dy, part.dw, part.dh);
}

/** The JPEGs of the drawings, by name, as data URLs. */
export type Jpegs = Record<string, string>;
