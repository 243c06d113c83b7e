// The information panel's document and model blocks in Chromium, on a page of their own: a real PDF
// from Debian's documentation paged and zoomed with pdf.js, and the sample television exploding.

import { copyFileSync, mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import jpeg from 'jpeg-js';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, removeFolder, ROOT, serveFolder, type Browser, type RunningServer } from './playerPackage.ts';
import { saveScreenshot } from './playerScreens.ts';
import { viewersPage } from './panelViewers.ts';

const PDF_PAGES = 17;
let dir = '';
let server: RunningServer;
let browser: Browser;

interface ModelState {
  rotationX: number;
  rotationY: number;
  zoom: number;
  exploded: boolean;
  fullscreen: boolean;
}

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'orivex-viewers-'));
  mkdirSync(join(dir, 'assets'));
  copyFileSync(join(ROOT, 'e2e', 'fixtures', 'shared-mime-info.pdf'), join(dir, 'assets', 'guide.pdf'));
  copyFileSync(join(ROOT, 'document', 'sample', 'qled-tv-exploded.glb'), join(dir, 'assets', 'tv.glb'));
  writeFileSync(join(dir, 'assets', 'notes.txt'), 'Plain notes, not a PDF.\n');
  writeFileSync(join(dir, 'assets', 'broken.glb'), 'not a model');
  writeFileSync(join(dir, 'viewers.html'), await viewersPage());
  writeFileSync(join(dir, 'no-pdfjs.html'), await viewersPage({ withPdfjs: false }));
  server = await serveFolder(dir);
  browser = await launchChromium({ width: 800, height: 900 });
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
  if (dir) removeFolder(dir);
});

async function openPage(file = 'viewers.html'): Promise<Page> {
  const page = await browser.context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url + file);
  await page.waitForFunction(() => 'viewers' in window);
  expect(errors).toEqual([]);
  return page;
}

function mountDocument(page: Page, options: { url: string; startPage?: number }): Promise<void> {
  return page.evaluate((o) => {
    const w = window as unknown as { viewers: { mountDocument: (c: HTMLElement, o: object) => { dispose(): void } }; mounted: { dispose(): void } };
    const setPanelFullscreen = (on: boolean) => document.getElementById('message')!.classList.toggle('document-fullscreen-open', on);
    w.mounted = w.viewers.mountDocument(document.getElementById('host')!, { label: 'Visitor guide', setPanelFullscreen, ...o });
  }, options);
}

function mountModel(page: Page, options: { url: string; autoRotate?: boolean }): Promise<void> {
  return page.evaluate((o) => {
    const w = window as unknown as { viewers: { mountModel: (c: HTMLElement, o: object) => { dispose(): void } }; mounted: { dispose(): void } };
    const setPanelFullscreen = (on: boolean) => document.getElementById('message')!.classList.toggle('model-fullscreen-open', on);
    w.mounted = w.viewers.mountModel(document.getElementById('host')!, { label: 'Television', setPanelFullscreen, ...o });
  }, options);
}

const counterText = (page: Page) => page.locator('.document-page-count').textContent();

/** A fingerprint of the page drawn now (its pixels), so two pages can be told apart. */
function drawnPage(page: Page): Promise<string> {
  return page.evaluate(() => {
    const canvas = document.querySelector<HTMLCanvasElement>('canvas.document-page')!;
    return canvas.toDataURL('image/png');
  });
}

async function waitForCounter(page: Page, text: string): Promise<void> {
  await page.waitForFunction(
    (expected) => {
      const canvas = document.querySelector('canvas.document-page');
      return document.querySelector('.document-page-count')?.textContent === expected && canvas?.getAttribute('aria-label') === expected;
    },
    text,
    { timeout: 60_000 },
  );
}

describe('document block with pdf.js', () => {
  it('opens a real PDF at its first page and pages forward and back with buttons and keys', async () => {
    const page = await openPage();
    await mountDocument(page, { url: 'assets/guide.pdf' });
    await waitForCounter(page, `1 / ${PDF_PAGES}`);
    expect(await page.locator('.document-page-prev').isDisabled()).toBe(true);
    const first = await drawnPage(page);
    await saveScreenshot(page, 'document-page-1');

    await page.locator('.document-page-next').click();
    await waitForCounter(page, `2 / ${PDF_PAGES}`);
    const second = await drawnPage(page);
    expect(second).not.toBe(first);
    await saveScreenshot(page, 'document-page-2');

    await page.locator('.document-page-prev').click();
    await waitForCounter(page, `1 / ${PDF_PAGES}`);
    expect(await drawnPage(page)).toBe(first);

    await page.locator('.document-stage').focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await waitForCounter(page, `3 / ${PDF_PAGES}`);
    await page.keyboard.press('PageUp');
    await waitForCounter(page, `2 / ${PDF_PAGES}`);
    expect(await drawnPage(page)).toBe(second);
    await page.close();
  });

  it('opens at the start page and stops at the last page', async () => {
    const page = await openPage();
    await mountDocument(page, { url: 'assets/guide.pdf', startPage: PDF_PAGES - 1 });
    await waitForCounter(page, `${PDF_PAGES - 1} / ${PDF_PAGES}`);
    await page.locator('.document-page-next').click();
    await waitForCounter(page, `${PDF_PAGES} / ${PDF_PAGES}`);
    expect(await page.locator('.document-page-next').isDisabled()).toBe(true);
    await page.close();
  });

  it('zooms the page in and out in 30 % steps, drawing it larger and sharper', async () => {
    const page = await openPage();
    await mountDocument(page, { url: 'assets/guide.pdf' });
    await waitForCounter(page, `1 / ${PDF_PAGES}`);
    const size = () =>
      page.evaluate(() => {
        const canvas = document.querySelector<HTMLCanvasElement>('canvas.document-page')!;
        return { css: canvas.getBoundingClientRect().width, pixels: canvas.width };
      });
    const before = await size();
    expect(await page.locator('.document-zoom-level').textContent()).toBe('100%');
    await page.locator('.document-zoom-in').click();
    await page.waitForFunction((width) => document.querySelector<HTMLCanvasElement>('canvas.document-page')!.width > width, before.pixels);
    const zoomed = await size();
    expect(await page.locator('.document-zoom-level').textContent()).toBe('130%');
    expect(zoomed.css / before.css).toBeCloseTo(1.3, 1);
    expect(zoomed.pixels / before.pixels).toBeCloseTo(1.3, 1);
    await saveScreenshot(page, 'document-zoomed');
    await page.locator('.document-zoom-out').click();
    await page.locator('.document-zoom-out').click();
    await page.waitForFunction((width) => document.querySelector<HTMLCanvasElement>('canvas.document-page')!.width < width, before.pixels);
    expect(await page.locator('.document-zoom-level').textContent()).toBe('70%');
    expect((await size()).css / before.css).toBeCloseTo(0.7, 1);
    await page.close();
  });

  it('toggles full screen on the stage and the panel', async () => {
    const page = await openPage();
    await mountDocument(page, { url: 'assets/guide.pdf' });
    await waitForCounter(page, `1 / ${PDF_PAGES}`);
    await page.locator('.document-fullscreen').click();
    expect(await page.locator('.document-fullscreen').textContent()).toBe('Cancel');
    expect(await page.evaluate(() => document.getElementById('message')!.className)).toContain('document-fullscreen-open');
    const stage = await page.locator('.document-stage').boundingBox();
    expect(stage).toMatchObject({ x: 0, y: 0, width: 800, height: 900 });
    await page.locator('.document-fullscreen').click();
    expect(await page.locator('.document-fullscreen').textContent()).toBe('Full screen');
    expect(await page.evaluate(() => document.getElementById('message')!.className)).not.toContain('document-fullscreen-open');
    await page.close();
  });

  it.each([
    ['a file pdf.js cannot read', 'viewers.html', 'assets/notes.txt', 3, 'assets/notes.txt#page=3'],
    ['a tour that carries no pdf.js', 'no-pdfjs.html', 'assets/guide.pdf', 3, 'assets/guide.pdf#page=3'],
    ['a tour that carries no pdf.js, first page', 'no-pdfjs.html', 'assets/guide.pdf', 1, 'assets/guide.pdf'],
  ])("leaves %s to the browser's viewer in a frame", async (_name, file, url, startPage, address) => {
    const page = await openPage(file);
    await mountDocument(page, { url, startPage });
    const frame = page.locator('iframe.document-frame');
    await frame.waitFor({ state: 'attached', timeout: 60_000 });
    expect(await frame.getAttribute('title')).toBe('Document preview');
    expect(await frame.getAttribute('src')).toBe(address);
    expect(await page.locator('.document-toolbar').isHidden()).toBe(true);
    await page.close();
  });

  it('stops drawing when disposed while the document is still opening', async () => {
    const page = await openPage();
    await mountDocument(page, { url: 'assets/guide.pdf' });
    await page.evaluate(() => (window as unknown as { mounted: { dispose(): void } }).mounted.dispose());
    await page.waitForTimeout(1500);
    expect(await page.locator('.document-stage').count()).toBe(0);
    expect(await page.evaluate(() => performance.getEntriesByName('orivex:document-page-shown').length)).toBe(0);
    await page.close();
  });
});

const BACKGROUND = [17, 24, 39];

/** The left and right ends of the drawn model in the stage (columns with non-background pixels). */
async function modelExtent(page: Page): Promise<{ left: number; right: number; width: number }> {
  const box = (await page.locator('.model-stage').boundingBox())!;
  const shot = jpeg.decode(await page.screenshot({ type: 'jpeg', quality: 95, clip: box }), { useTArray: true });
  const columns: number[] = [];
  for (let x = 0; x < shot.width; x++) {
    let count = 0;
    // Skip the controls along the top and bottom edges.
    for (let y = 60; y < shot.height - 60; y++) {
      const i = (y * shot.width + x) * 4;
      if (Math.hypot(shot.data[i]! - BACKGROUND[0]!, shot.data[i + 1]! - BACKGROUND[1]!, shot.data[i + 2]! - BACKGROUND[2]!) > 40) count++;
    }
    if (count > 3) columns.push(x);
  }
  if (columns.length === 0) return { left: 0, right: 0, width: 0 };
  return { left: columns[0]!, right: columns.at(-1)!, width: columns.at(-1)! - columns[0]! };
}

function modelState(page: Page): Promise<ModelState | null> {
  return page.evaluate(() => {
    const stage = document.querySelector('.model-stage') as (HTMLElement & { vrSyncHooks?: { getState(): ModelState } }) | null;
    return stage?.vrSyncHooks?.getState() ?? null;
  });
}

function waitFrames(page: Page, frames: number): Promise<void> {
  return page.evaluate(
    (n) => new Promise<void>((done) => {
      let left = n;
      const step = () => (--left <= 0 ? done() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }),
    frames,
  );
}

describe('model block with GLTFLoader', () => {
  it('loads the sample television, explodes it along its depth and assembles it again', async () => {
    const page = await openPage();
    await mountModel(page, { url: 'assets/tv.glb', autoRotate: false });
    await page.locator('.model-explode').waitFor({ state: 'visible', timeout: 60_000 });
    expect(await page.locator('.model-explode-toggle').textContent()).toBe('Show exploded view');
    expect(await page.locator('.model-explode-hint').isHidden()).toBe(true);
    // Seen from the side, the layers (which stand one behind another) spread across the picture.
    await page.evaluate(() => {
      const stage = document.querySelector('.model-stage') as HTMLElement & { vrSyncHooks: { setRotation(x: number, y: number): void } };
      stage.vrSyncHooks.setRotation(0, Math.PI / 2);
    });
    await waitFrames(page, 3);
    const assembled = await modelExtent(page);
    expect(assembled.width).toBeGreaterThan(10);
    await saveScreenshot(page, 'model-assembled-side');

    await page.locator('.model-explode-toggle').click();
    expect(await page.locator('.model-explode-toggle').textContent()).toBe('Show assembled view');
    expect(await page.locator('.model-explode-hint').isVisible()).toBe(true);
    expect((await modelState(page))?.exploded).toBe(true);
    await waitFrames(page, 60);
    const exploded = await modelExtent(page);
    await saveScreenshot(page, 'model-exploded-side');
    expect(exploded.width).toBeGreaterThan(assembled.width * 1.5);

    await page.locator('.model-explode-toggle').click();
    expect(await page.locator('.model-explode-toggle').textContent()).toBe('Show exploded view');
    await waitFrames(page, 60);
    expect(Math.abs((await modelExtent(page)).width - assembled.width)).toBeLessThan(6);
    await page.close();
  });

  it('names the part under the pointer while exploded', async () => {
    const page = await openPage();
    await mountModel(page, { url: 'assets/tv.glb', autoRotate: false });
    await page.locator('.model-explode').waitFor({ state: 'visible', timeout: 60_000 });
    await page.locator('.model-explode-toggle').click();
    await waitFrames(page, 60);
    const box = (await page.locator('.model-stage').boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    const tooltip = page.locator('.model-part-tooltip');
    await tooltip.waitFor({ state: 'visible' });
    expect((await tooltip.textContent())?.trim()).not.toBe('');
    await saveScreenshot(page, 'model-part-name');
    await page.locator('.model-explode-toggle').click();
    expect(await tooltip.isHidden()).toBe(true);
    await page.close();
  });

  it('turns with a drag, zooms within 1.4…8 by wheel and buttons, and turns by itself when allowed', async () => {
    const page = await openPage();
    await mountModel(page, { url: 'assets/tv.glb' });
    await page.locator('.model-explode').waitFor({ state: 'visible', timeout: 60_000 });
    const first = (await modelState(page))!;
    await waitFrames(page, 10);
    expect((await modelState(page))!.rotationY).toBeGreaterThan(first.rotationY);

    const box = (await page.locator('.model-canvas').boundingBox())!;
    const start = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    const before = (await modelState(page))!;
    await page.mouse.move(start.x + 50, start.y + 500, { steps: 5 });
    const dragged = (await modelState(page))!;
    expect(dragged.rotationY - before.rotationY).toBeCloseTo(0.5, 5);
    expect(dragged.rotationX).toBe(1.2);
    await page.mouse.up();

    await page.mouse.move(start.x, start.y);
    for (let i = 0; i < 30; i++) await page.mouse.wheel(0, -100);
    await waitFrames(page, 2);
    expect((await modelState(page))!.zoom).toBeCloseTo(1.4, 6);
    for (let i = 0; i < 40; i++) await page.mouse.wheel(0, 100);
    await waitFrames(page, 2);
    expect((await modelState(page))!.zoom).toBeCloseTo(8, 6);
    await page.locator('.model-zoom-in').click();
    expect((await modelState(page))!.zoom).toBeCloseTo(7.6, 6);
    await page.locator('.model-zoom-out').click();
    await page.locator('.model-zoom-out').click();
    expect((await modelState(page))!.zoom).toBeCloseTo(8, 6);
    await page.close();
  });

  it('fills the screen and back, and when disposed stops drawing, drops its hooks and leaves full screen', async () => {
    const page = await openPage();
    await mountModel(page, { url: 'assets/tv.glb' });
    await page.locator('.model-explode').waitFor({ state: 'visible', timeout: 60_000 });
    await page.locator('.model-fullscreen').click();
    expect(await page.locator('.model-fullscreen').textContent()).toBe('Cancel');
    expect((await modelState(page))!.fullscreen).toBe(true);
    expect(await page.evaluate(() => document.getElementById('message')!.className)).toContain('model-fullscreen-open');
    await waitFrames(page, 3);
    expect(await page.locator('.model-stage').boundingBox()).toMatchObject({ x: 0, y: 0, width: 800, height: 900 });
    await saveScreenshot(page, 'model-fullscreen');
    await page.locator('.model-fullscreen').click();
    expect(await page.locator('.model-fullscreen').textContent()).toBe('Full screen');
    expect(await page.evaluate(() => document.getElementById('message')!.className)).not.toContain('model-fullscreen-open');
    // Disposed while full screen: the panel is handed back as it was.
    await page.locator('.model-fullscreen').click();

    const stage = await page.evaluateHandle(() => document.querySelector('.model-stage')!);
    const canvas = await page.evaluateHandle(() => document.querySelector('.model-canvas')!);
    await page.evaluate(() => (window as unknown as { mounted: { dispose(): void } }).mounted.dispose());
    expect(await stage.evaluate((element) => 'vrSyncHooks' in element || 'cleanupModel' in element)).toBe(false);
    expect(await canvas.evaluate((element) => (element as HTMLCanvasElement).getContext('webgl2')?.isContextLost() ?? true)).toBe(true);
    expect(await page.locator('.model-stage').count()).toBe(0);
    expect(await page.evaluate(() => document.getElementById('message')!.className)).not.toContain('model-fullscreen-open');
    await page.close();
  });

  it('says so when the model file cannot be loaded', async () => {
    const page = await openPage();
    await mountModel(page, { url: 'assets/broken.glb' });
    const empty = page.locator('.model-empty');
    await empty.waitFor({ timeout: 60_000 });
    expect(await empty.textContent()).toBe('Could not load this 3D model from the export package.');
    await page.close();
  });
});
