// The picture worker in a real browser (headless Chromium): picked pictures are judged in the worker
// exactly as the page judges them (sizes, refusals), and what the worker cannot decode (an SVG
// drawing) is still decoded on the page.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openEditorInBrowser, type EditorInBrowser } from './editorSupport.ts';
import { makeEquirectJpeg } from './playerPictures.ts';

let editor: EditorInBrowser;
let page: Page;

beforeAll(async () => {
  editor = await openEditorInBrowser({ context: { viewport: { width: 1280, height: 800 } } });
  page = editor.page;
});

afterAll(async () => {
  await editor?.close();
});

describe('the picture worker', () => {
  it('judges picked files exactly as the page does', async () => {
    const panorama = makeEquirectJpeg('B', 4200, 2100, 80).toString('base64');
    const both = await page.evaluate(async (panoramaBase64) => {
      const bytes = (base64: string) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const files = [
        new File([bytes(panoramaBase64)], 'hall.jpg', { type: 'image/jpeg' }),
        new File(['<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"><rect width="64" height="32"/></svg>'], 'logo.svg', { type: 'image/svg+xml' }),
        new File([new TextEncoder().encode('%PDF-1.4 not a picture')], 'notaphoto.jpg', { type: 'image/jpeg' }),
        new File([], 'empty.png', { type: 'image/png' }),
      ];
      const work = (window as unknown as { __orivexPictureWork: { decodePicture(f: File): Promise<unknown>; usePictureWorker(on: boolean): void } }).__orivexPictureWork;
      const judge = async (inWorker: boolean) => {
        work.usePictureWorker(inWorker);
        return Promise.all(files.map((file) => work.decodePicture(file).then((size) => size, (error: Error) => error.message)));
      };
      const inWorker = await judge(true);
      const onPage = await judge(false);
      const workerLoaded = performance.getEntriesByType('resource').some((entry) => /pictureWorker-[^/]*\.js$/.test(entry.name));
      return { inWorker, onPage, workerLoaded };
    }, panorama);
    expect(both.workerLoaded).toBe(true);
    expect(both.inWorker).toEqual([{ width: 4200, height: 2100 }, { width: 64, height: 32 }, 'Could not decode image', 'Could not decode image']);
    expect(both.inWorker).toEqual(both.onPage);
  }, 300_000);
});
