// The picture worker in a real browser (headless Chromium): picked pictures are judged in the worker
// exactly as the page judges them (sizes, refusals), and what the worker cannot decode (an SVG
// drawing) is still decoded on the page; the export's JPEGs stay byte for byte what the page makes.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openEditorInBrowser, type EditorInBrowser } from './editorSupport.ts';
import { readFileSync } from 'node:fs';
import { makeEquirectJpeg } from './playerPictures.ts';
import { COMPARE_DRAWINGS, expectExportUnchanged } from './pictureDrawings.ts';
import type { DrawingComparison } from './pictureDrawings.ts';

const EARTH = '/usr/share/xplanet/images/earth.jpg';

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

  it('judges pictures behind URLs (blob:, data:) in the worker as the page does', async () => {
    const earth = readFileSync(EARTH).toString('base64');
    const both = await page.evaluate(async (earthBase64) => {
      const work = (window as unknown as { __orivexPictureWork: { decodePicture(u: string): Promise<unknown>; usePictureWorker(on: boolean): void } }).__orivexPictureWork;
      const bytes = Uint8Array.from(atob(earthBase64), (c) => c.charCodeAt(0));
      const urls = [
        URL.createObjectURL(new Blob([bytes], { type: 'image/jpeg' })),
        `data:image/jpeg;base64,${earthBase64}`,
        `data:image/svg+xml,${encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"/>')}`,
        URL.createObjectURL(new Blob(['not a picture'], { type: 'image/jpeg' })),
      ];
      const judge = async (inWorker: boolean) => {
        work.usePictureWorker(inWorker);
        return Promise.all(urls.map((url) => work.decodePicture(url).then((size) => size, (error: Error) => error.message)));
      };
      const inWorker = await judge(true);
      const onPage = await judge(false);
      work.usePictureWorker(true);
      return { inWorker, onPage };
    }, earth);
    const earthSize = { width: 2048, height: 1024 };
    expect(both.inWorker).toEqual([earthSize, earthSize, { width: 40, height: 20 }, 'Could not decode image']);
    expect(both.inWorker).toEqual(both.onPage);
  }, 300_000);

  it("keeps the export's JPEGs byte for byte what the page makes", async () => {
    const earth = readFileSync(EARTH).toString('base64');
    const result = await page.evaluate(
      async ([body, earthBase64]) => {
        const bytes = Uint8Array.from(atob(earthBase64), (c) => c.charCodeAt(0));
        const url = URL.createObjectURL(new Blob([bytes], { type: 'image/jpeg' }));
        const AsyncFunction = Object.getPrototypeOf(async () => {}).constructor as new (...args: string[]) => (...args: unknown[]) => Promise<unknown>;
        return new AsyncFunction(body).call(null, url);
      },
      [COMPARE_DRAWINGS, earth] as const,
    ) as DrawingComparison;
    console.log(JSON.stringify(result.recipes), 'worker draws exactly:', result.workerDrawsExactly);
    expectExportUnchanged(result, expect);
    // Chromium's worker can draw (OffscreenCanvas, convertToBlob); whether it may is its verdict above.
    expect(result.recipes.every((recipe) => recipe.workerDrew)).toBe(true);
  }, 300_000);
});
