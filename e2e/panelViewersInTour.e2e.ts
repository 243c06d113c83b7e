// The document and model viewers inside the real information panel: a tour served by
// `orivex-studio serve` whose markers open a real PDF (paged, zoomed, full screen) and the sample
// television (exploded), and closing the panel stops the model stage.

import { copyFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Hotspot, TourAsset } from '../document/index.ts';
import { fixtureTour, launchChromium, removeFolder, ROOT, serveFolder, writeFixturePackage, type Browser, type RunningServer } from './playerPackage.ts';
import { saveScreenshot } from './playerScreens.ts';
import { animationsSettled } from './chromium.ts';

const VIEWPORT = { width: 1000, height: 760 };
const PDF_PAGES = 17;

const ASSETS: TourAsset[] = [
  { id: 'asset-document', name: 'guide.pdf', kind: 'document', relativePath: 'assets/guide.pdf', mimeType: 'application/pdf' },
  { id: 'asset-object', name: 'tv.glb', kind: 'object', relativePath: 'assets/tv.glb', mimeType: 'model/gltf-binary' },
];

const HOTSPOTS: Hotspot[] = [
  { id: 'hs-document', type: 'document', label: 'Visitor guide', position: { yaw: -15, pitch: 0 }, assetId: 'asset-document', startPage: 2 },
  { id: 'hs-object', type: 'object', label: 'Television', position: { yaw: 15, pitch: 0 }, assetId: 'asset-object', autoRotate: false },
];

let dir = '';
let server: RunningServer;
let browser: Browser;

beforeAll(async () => {
  const tour = fixtureTour();
  tour.assets = [...tour.assets, ...ASSETS];
  tour.viewer = { ...tour.viewer, hotspotEntrance: 'off' };
  tour.scenes.find((scene) => scene.id === 'scene-garden')!.hotspots = HOTSPOTS;
  dir = writeFixturePackage({ tour }).dir;
  copyFileSync(join(ROOT, 'e2e', 'fixtures', 'shared-mime-info.pdf'), join(dir, 'assets', 'guide.pdf'));
  copyFileSync(join(ROOT, 'document', 'sample', 'qled-tv-exploded.glb'), join(dir, 'assets', 'tv.glb'));
  server = await serveFolder(dir);
  browser = await launchChromium(VIEWPORT);
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
  if (dir) removeFolder(dir);
});

async function openMarker(hotspotId: string): Promise<Page> {
  const page = await browser.context.newPage();
  await page.addInitScript(() => window.localStorage.setItem('vrTourLookHintSeen', '1'));
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // The tour's clock: the test runs its timed motion (the model's explosion) on instead of waiting for it.
  await page.clock.install();
  await page.goto(`${server.url}#scene=scene-garden`);
  await page.waitForFunction(() => document.getElementById('loading')?.hidden === true, undefined, { timeout: 90_000 });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  // The marker takes the keyboard: focus it and press Enter, as a visitor without a mouse would.
  await page.focus(`[data-hotspot-id="${hotspotId}"]`);
  await page.keyboard.press('Enter');
  await page.locator('#message.visible').waitFor({ timeout: 30_000 });
  expect(errors).toEqual([]);
  return page;
}

const counter = (page: Page) => page.locator('#message .document-page-count');

describe('viewers in the information panel', () => {
  it('pages and zooms a PDF opened at its start page, and fills the tour in full screen', async () => {
    const page = await openMarker('hs-document');
    await page.waitForFunction((text) => document.querySelector('#message canvas.document-page')?.getAttribute('aria-label') === text, `2 / ${PDF_PAGES}`, {
      timeout: 60_000,
    });
    expect(await counter(page).textContent()).toBe(`2 / ${PDF_PAGES}`);
    await saveScreenshot(page, 'tour-document-panel');
    await page.locator('#message .document-page-next').click();
    await page.waitForFunction((text) => document.querySelector('#message canvas.document-page')?.getAttribute('aria-label') === text, `3 / ${PDF_PAGES}`);
    await page.locator('#message .document-page-prev').click();
    await page.locator('#message .document-page-prev').click();
    await page.waitForFunction((text) => document.querySelector('#message canvas.document-page')?.getAttribute('aria-label') === text, `1 / ${PDF_PAGES}`);
    await page.locator('#message .document-zoom-in').click();
    expect(await page.locator('#message .document-zoom-level').textContent()).toBe('130%');

    await page.locator('#message .document-fullscreen').click();
    expect(await page.locator('#message').getAttribute('class')).toContain('document-fullscreen-open');
    // Nothing of the tour's interface lies over it: its corners and centre are its own (once the
    // panel has finished moving into place).
    const ownPoints = () =>
      page.evaluate(() => {
        const stageElement = document.querySelector('#message .document-stage')!;
        const points = [[8, 8], [innerWidth - 8, 8], [innerWidth / 2, innerHeight / 2], [innerWidth / 2, innerHeight - 20]];
        return points.map(([x, y]) => stageElement.contains(document.elementFromPoint(x!, y!)));
      });
    await expect.poll(ownPoints, { timeout: 10_000 }).toEqual([true, true, true, true]);
    await saveScreenshot(page, 'tour-document-fullscreen');
    await page.locator('#message .document-fullscreen').click();
    expect(await page.locator('#message').getAttribute('class')).not.toContain('document-fullscreen-open');
    await page.close();
  });

  it('explodes the television and stops its stage when the panel closes', async () => {
    const page = await openMarker('hs-object');
    await page.locator('#message .model-explode').waitFor({ state: 'visible', timeout: 90_000 });
    await page.locator('#message .model-explode-toggle').click();
    expect(await page.locator('#message .model-explode-toggle').textContent()).toBe('Show assembled view');
    await page.clock.runFor(1500);
    await animationsSettled(page);
    await saveScreenshot(page, 'tour-model-exploded');
    const stage = await page.evaluateHandle(() => document.querySelector('#message .model-stage')!);
    expect(await stage.evaluate((element) => 'vrSyncHooks' in element)).toBe(true);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('message')!.classList.contains('visible'));
    expect(await stage.evaluate((element) => 'vrSyncHooks' in element || 'cleanupModel' in element)).toBe(false);
    await page.close();
  });
});
