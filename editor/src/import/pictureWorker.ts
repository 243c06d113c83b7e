// The picture worker: decodes pictures with createImageBitmap and draws their JPEGs on an
// OffscreenCanvas, so a large panorama is judged and resized without holding up the page. Tasks run one
// at a time (a decoded 8192 × 4096 panorama holds 128 MB). Answers {id, answer} or {id, error}.

import { drawingsFor } from './geometry.ts';
import type { JpegDrawing } from './geometry.ts';
import { paint } from './paint.ts';
import type { Jpegs } from './paint.ts';
import type { PictureSource, PictureTask } from './pictureTasks.ts';

/**
 * The bytes behind a URL, read piece by piece: WebKit hands a worker's loads through the page's main
 * thread, and a whole large body turned into a Blob at once holds the page up far longer than pieces.
 */
async function fetchBytes(url: string): Promise<Blob> {
  const response = await fetch(url);
  if (!response.body) return response.blob();
  const pieces: Uint8Array[] = [];
  const reader = response.body.getReader();
  for (let read = await reader.read(); !read.done; read = await reader.read()) pieces.push(read.value);
  return new Blob(pieces as BlobPart[]);
}

async function decode(source: PictureSource): Promise<ImageBitmap> {
  return createImageBitmap(typeof source === 'string' ? await fetchBytes(source) : source);
}

function readAsDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error ?? new Error('Could not read the JPEG'));
    reader.readAsDataURL(blob);
  });
}

async function jpegOf(bitmap: ImageBitmap, drawing: JpegDrawing): Promise<string> {
  const canvas = new OffscreenCanvas(drawing.width, drawing.height);
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('Canvas not available');
  paint(ctx, bitmap, drawing);
  return readAsDataUrl(await canvas.convertToBlob({ type: 'image/jpeg', quality: drawing.quality }));
}

async function run(task: PictureTask): Promise<unknown> {
  const bitmap = await decode(task.source);
  try {
    if (task.kind === 'measure') return { width: bitmap.width, height: bitmap.height };
    const jpegs: Jpegs = {};
    for (const drawing of drawingsFor(task.recipe, bitmap.width, bitmap.height)) jpegs[drawing.name] = await jpegOf(bitmap, drawing);
    return jpegs;
  } finally {
    bitmap.close();
  }
}

let queue: Promise<unknown> = Promise.resolve();

self.onmessage = (event: MessageEvent<{ id: number; task: PictureTask }>) => {
  const { id, task } = event.data;
  queue = queue.then(() =>
    run(task).then(
      (answer) => self.postMessage({ id, answer }),
      (error) => self.postMessage({ id, error: String(error instanceof Error ? error.message : error) }),
    ),
  );
};
