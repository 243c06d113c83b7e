// The picture worker in the real desktop window (Xvfb + WebKitWebDriver driving orivex-studio): it
// fetches stored pictures through the host's file URLs and judges them as the page does, and it draws
// the export's JPEGs (panorama copies, scene thumbnails) byte for byte as the page's canvas does, so
// the window's export prepares its media off the page.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { scratchHomeEnv, startWebDriver, startXvfb, WebDriverSession } from './editorDesktop.ts';
import type { Started } from './editorDesktop.ts';
import { orivexBinary } from './playerPackage.ts';
import { makeEquirectJpeg } from './playerPictures.ts';
import { COMPARE_DRAWINGS, expectExportUnchanged } from './pictureDrawings.ts';
import type { DrawingComparison } from './pictureDrawings.ts';

const binary = orivexBinary();
const home = mkdtempSync(join(tmpdir(), 'orivex-desktop-pictures-'));
const runtimeDir = mkdtempSync(join(tmpdir(), 'orivex-runtime-'));
const EARTH = '/usr/share/xplanet/images/earth.jpg';

function desktopAvailable(): boolean {
  if (!existsSync(binary) || !existsSync(EARTH)) return false;
  return ['Xvfb', 'WebKitWebDriver'].every((tool) => spawnSync('which', [tool]).status === 0);
}

let xvfb: Started & { display: string };
let driver: Started & { url: string };
let session: WebDriverSession | null = null;
/** The host's file URLs of pictures placed in the project folder, by name. */
let urls: Record<string, string> = {};
let picturesFolder = '';

describe.skipIf(!desktopAvailable())('the picture worker in the desktop window', () => {
  beforeAll(async () => {
    mkdirSync(join(home, 'Documents'), { recursive: true });
    xvfb = await startXvfb();
    driver = await startWebDriver({ ...scratchHomeEnv(home, runtimeDir), DISPLAY: xvfb.display });
    session = await WebDriverSession.create(driver.url, binary, ['--automation']);
    await session.waitFor(`document.documentElement.dataset.editorReady === 'true'`, 60_000);
    const projectFile = await session!.run<string>(`return await window.__orivexEditor.files.ensureProjectFolder();`);
    const pictures = join(dirname(projectFile), 'assets');
    picturesFolder = pictures;
    mkdirSync(pictures, { recursive: true });
    copyFileSync(EARTH, join(pictures, 'earth.jpg'));
    writeFileSync(join(pictures, 'logo.svg'), '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20"/></svg>');
    writeFileSync(join(pictures, 'notes.jpg'), 'not a picture');
    urls = await session!.run<Record<string, string>>(
      `const [folder] = arguments;
       const names = ['earth.jpg', 'logo.svg', 'notes.jpg', 'gone.jpg'];
       return Object.fromEntries(names.map((name) => [name, window.orivexHost.convertFileSrc(folder + '/' + name)]));`,
      [pictures],
    );
  }, 120_000);

  afterAll(async () => {
    await session?.close().catch(() => undefined);
    await driver?.stop();
    await xvfb?.stop();
    rmSync(home, { recursive: true, force: true });
    rmSync(runtimeDir, { recursive: true, force: true });
  });

  it('judges stored pictures behind the host’s file URLs as the page does', async () => {
    const both = await session!.run<{ inWorker: unknown[]; onPage: unknown[] }>(
      `const [urls] = arguments;
       const work = window.__orivexPictureWork;
       const judge = async (inWorker) => {
         work.usePictureWorker(inWorker);
         return Promise.all(urls.map((url) => work.decodePicture(url).then((size) => size, (error) => error.message)));
       };
       const inWorker = await judge(true);
       const onPage = await judge(false);
       work.usePictureWorker(true);
       return { inWorker, onPage };`,
      [[urls['earth.jpg'], urls['logo.svg'], urls['notes.jpg'], urls['gone.jpg']]],
    );
    expect(both.inWorker).toEqual([{ width: 2048, height: 1024 }, { width: 40, height: 20 }, 'Could not decode image', 'Could not decode image']);
    expect(both.inWorker).toEqual(both.onPage);
  }, 120_000);

  it('hands a picture the worker cannot draw (an SVG drawing) back to the page', async () => {
    const seen = await session!.run<{ workerDrew: boolean; withWorker: string[]; onPage: string[] }>(
      `const [url] = arguments;
       const work = window.__orivexPictureWork;
       const both = await work.drawBothWays(url, { kind: 'cover' });
       const doc = window.__orivexEditor.getState().document;
       const tour = { ...doc,
         assets: [{ id: 'asset-logo', name: 'logo.svg', kind: 'image', relativePath: 'assets/logo.svg', mimeType: 'image/svg+xml', objectUrl: url }],
         scenes: [{ id: 'scene-logo', name: 'Logo', panoramaAssetId: 'asset-none', thumbnailAssetId: 'asset-logo', initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots: [] }] };
       const thumbnails = async (on) => { work.usePictureWorker(on); const made = await work.makeSceneThumbnails(tour); work.usePictureWorker(true); return Object.entries(made).map(([id, jpeg]) => id + ' ' + jpeg); };
       return { workerDrew: both.inWorker !== null, withWorker: await thumbnails(true), onPage: await thumbnails(false) };`,
      [urls['logo.svg']],
    );
    expect(seen.workerDrew).toBe(false);
    expect(seen.withWorker).toHaveLength(1);
    expect(seen.withWorker[0]).toMatch(/^scene-logo data:image\/jpeg;base64,/);
    expect(seen.withWorker).toEqual(seen.onPage);
  }, 120_000);

  it("draws the export's JPEGs in the worker byte for byte as the page does", async () => {
    expect(urls['earth.jpg']).toMatch(/^orivex-file:\/\//);
    const result = await session!.run<DrawingComparison>(COMPARE_DRAWINGS, [urls['earth.jpg']]);
    console.log(JSON.stringify(result.recipes), 'worker draws exactly:', result.workerDrawsExactly);
    expectExportUnchanged(result, expect);
    // The worker fetched the host's file URL itself and drew every whole picture as the page does.
    expect(result.recipes.map((recipe) => [recipe.recipe, recipe.workerDrew, recipe.whole && recipe.sameBytes])).toEqual(
      result.recipes.map((recipe) => [recipe.recipe, true, recipe.whole]),
    );
    expect(result.workerDrawsExactly).toBe(true);
  }, 300_000);

  it("draws a large panorama's copies in the worker byte for byte as the page does, and its thumbnail on the page as before", async () => {
    const path = join(picturesFolder, 'hall.jpg');
    writeFileSync(path, makeEquirectJpeg('A', 8192, 4096, 95));
    const drawn = await session!.run<Array<{ recipe: string; names: string[]; workerDrew: boolean; same: string[] }>>(
      `const [path] = arguments;
       const url = window.orivexHost.convertFileSrc(path);
       const work = window.__orivexPictureWork;
       const out = [];
       for (const recipe of [{ kind: 'variants', bytes: 9000000 }, { kind: 'cover' }]) {
         const both = await work.drawBothWays(url, recipe);
         const names = Object.keys(both.onPage);
         out.push({ recipe: recipe.kind, names, workerDrew: both.inWorker !== null, same: names.filter((name) => both.inWorker && both.inWorker[name] === both.onPage[name]) });
       }
       // The crop around yaw 0 stays on the page, as it was made before: an <img> (its load event), drawn cropped.
       const image = new Image();
       image.crossOrigin = 'anonymous';
       await new Promise((loaded, failed) => { image.onload = loaded; image.onerror = failed; image.src = url; });
       const canvas = document.createElement('canvas');
       canvas.width = 320;
       canvas.height = 180;
       const ctx = canvas.getContext('2d');
       ctx.imageSmoothingEnabled = true;
       ctx.imageSmoothingQuality = 'high';
       const cropWidth = (8192 * 100) / 360, cropHeight = (cropWidth * 180) / 320;
       ctx.drawImage(image, 0.75 * 8192 - cropWidth / 2, 2048 - cropHeight / 2, cropWidth, cropHeight, 0, 0, 320, 180);
       work.usePictureWorker(true);
       const thumbnails = await work.makeSceneThumbnails({ ...window.__orivexEditor.getState().document,
         assets: [{ id: 'asset-hall', name: 'hall.jpg', kind: 'panorama', relativePath: 'assets/hall.jpg', mimeType: 'image/jpeg', objectUrl: url }],
         scenes: [{ id: 'scene-hall', name: 'Hall', panoramaAssetId: 'asset-hall', initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots: [] }] });
       out.push({ recipe: 'view', names: Object.keys(thumbnails), workerDrew: false, same: thumbnails['scene-hall'] === canvas.toDataURL('image/jpeg', 0.72) ? ['scene-hall'] : [] });
       return out;`,
      [path],
    );
    expect(drawn).toEqual([
      { recipe: 'variants', names: ['full', 'light', 'preview'], workerDrew: true, same: ['full', 'light', 'preview'] },
      { recipe: 'cover', names: ['thumbnail'], workerDrew: true, same: ['thumbnail'] },
      { recipe: 'view', names: ['scene-hall'], workerDrew: false, same: ['scene-hall'] },
    ]);
  }, 300_000);
});
