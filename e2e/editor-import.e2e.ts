// Pictures judged by their bytes in a plain browser (headless Chromium, no desktop host): a PDF named
// like a photo is refused, a 1 × 1 picture is imported with a warning, a photo imported into the
// built-in sample survives Save and a reload, and a scene whose picture fails later shows the failure
// card, does not count as a photo in the getting-started guide and stops the export.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import jpeg from 'jpeg-js';
import type { Browser, Page } from 'playwright-core';
import { editorDist, launchChromium, screenshotDir, serveFolder } from './editorSupport.ts';
import { makeEquirectJpeg } from './playerPictures.ts';

/** A real PDF from the system's documentation, and a real equirectangular photo when installed. */
const PDF_PATH = ['/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf', '/usr/share/doc/libtasn1-doc/libtasn1.pdf'].find(existsSync);
const EARTH_PATH = '/usr/share/xplanet/images/earth.jpg';
const pdfBytes = () => readFileSync(PDF_PATH!);
const earthBytes = () => (existsSync(EARTH_PATH) ? readFileSync(EARTH_PATH) : makeEquirectJpeg('A', 2048, 1024));
const onePixelJpeg = () => jpeg.encode({ data: Buffer.from([200, 40, 40, 255]), width: 1, height: 1 }, 90).data;

let server: { url: string; close: () => Promise<void> };
let browser: Browser;

beforeAll(async () => {
  if (!existsSync(join(editorDist, 'index.html'))) throw new Error('editor/dist is missing: run npm run build first');
  if (!PDF_PATH) throw new Error('No PDF under /usr/share/doc');
  mkdirSync(screenshotDir, { recursive: true });
  server = await serveFolder(editorDist);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

async function freshEditor(): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, acceptDownloads: true });
  await context.addInitScript(() => {
    (window as unknown as Record<string, unknown>).showSaveFilePicker = undefined;
  });
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(server.url);
  await page.waitForSelector('html[data-editor-ready="true"]', { timeout: 30_000 });
  return page;
}

/** Imports files as 360° photos through the editor's own import path. */
async function importPanoramas(page: Page, files: Array<{ name: string; type: string; bytes: Buffer }>): Promise<void> {
  await page.evaluate(async (list) => {
    const picked = list.map(({ name, type, base64 }) => {
      const binary = atob(base64);
      const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
      return new File([bytes], name, { type });
    });
    await (window as unknown as { __orivexImportPanoramas: (f: File[]) => Promise<void> }).__orivexImportPanoramas(picked);
  }, files.map((f) => ({ name: f.name, type: f.type, base64: f.bytes.toString('base64') })));
}

const sceneNames = (page: Page) =>
  page.evaluate(() => (window as unknown as { __orivexEditor: { getState(): { document: { scenes: Array<{ name: string }> } } } }).__orivexEditor.getState().document.scenes.map((s) => s.name));
const toasts = (page: Page) => page.locator('.toast span').allTextContents();

async function showScene(page: Page, name: string): Promise<void> {
  await page.evaluate((sceneName) => {
    const editor = (window as unknown as { __orivexEditor: { getState(): { document: { scenes: Array<{ id: string; name: string }> } }; setActiveScene(id: string): void } }).__orivexEditor;
    editor.setActiveScene(editor.getState().document.scenes.find((s) => s.name === sceneName)!.id);
  }, name);
}

describe('pictures are judged by their bytes (browser)', () => {
  it('refuses a PDF named like a photo and imports a 1 × 1 picture with a warning', async () => {
    const page = await freshEditor();
    const before = await sceneNames(page);
    await importPanoramas(page, [
      { name: 'notaphoto.jpg', type: 'image/jpeg', bytes: pdfBytes() },
      { name: 'tiny.jpg', type: 'image/jpeg', bytes: onePixelJpeg() },
    ]);
    expect(await sceneNames(page)).toEqual([...before, 'tiny']);
    // Newest first.
    expect(await toasts(page)).toEqual([
      'tiny.jpg is 1 × 1 pixels, not 2:1 - it will look stretched as a 360° photo',
      'Could not import notaphoto.jpg - the file is not a readable picture',
      'Imported 1 panorama',
    ]);
    expect(await page.getAttribute('.toast:has-text("notaphoto.jpg")', 'class')).toContain('danger');

    // The warning stays on the view while the odd picture is shown.
    await page.waitForSelector('[data-testid="panorama-view"][data-ready="true"][data-source="media"]', { timeout: 30_000 });
    expect(await page.textContent('[data-testid="panorama-shape-warning"]')).toContain('tiny.jpg is 1 × 1 pixels, not 2:1');
    await page.screenshot({ path: join(screenshotDir, 'editor-import-warning.png') });

    // Only a PDF: nothing is imported at all.
    await importPanoramas(page, [{ name: 'notaphoto.jpg', type: 'image/jpeg', bytes: pdfBytes() }]);
    expect(await sceneNames(page)).toEqual([...before, 'tiny']);
    expect(await page.textContent('[data-testid="status-line"]')).toBe('Could not import notaphoto.jpg - the file is not a readable picture');
    await page.context().close();
  });

  it('adds library media: a PDF named like a picture is refused, a real document and a drawing are kept', async () => {
    const page = await freshEditor();
    const before = await page.evaluate(() => (window as unknown as { __orivexEditor: { getState(): { document: { assets: unknown[] } } } }).__orivexEditor.getState().document.assets.length);
    await page.click('nav button[title="Assets"]');
    const chooser = page.waitForEvent('filechooser');
    await page.click('button:has-text("Add media")');
    await (await chooser).setFiles([
      { name: 'plan.png', mimeType: 'image/png', buffer: pdfBytes() },
      { name: 'guide.pdf', mimeType: 'application/pdf', buffer: pdfBytes() },
      { name: 'logo.svg', mimeType: 'image/svg+xml', buffer: Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"><circle cx="5" cy="5" r="4"/></svg>') },
    ]);
    await page.waitForFunction(() => document.querySelector('[data-testid="status-line"]')?.textContent === 'Could not import plan.png - the file is not a readable picture');
    expect(await toasts(page)).toEqual(['Could not import plan.png - the file is not a readable picture', 'Added 2 files to the library']);
    const added = await page.evaluate(
      (n) => (window as unknown as { __orivexEditor: { getState(): { document: { assets: Array<{ name: string; kind: string }> } } } }).__orivexEditor.getState().document.assets.slice(n).map((a) => `${a.name} ${a.kind}`),
      before,
    );
    expect(added).toEqual(['guide.pdf document', 'logo.svg image']);
    await page.context().close();
  });

  it('keeps a photo imported into the sample through Save and a reload', async () => {
    const page = await freshEditor();
    expect(await page.textContent('[data-testid="document-title"]')).toBe('Orivex Studio Showcase');
    await importPanoramas(page, [{ name: 'earth.jpg', type: 'image/jpeg', bytes: earthBytes() }]);
    expect(await page.textContent('[data-testid="status-line"]')).toBe('Imported 1 panorama');
    const download = page.waitForEvent('download');
    await page.keyboard.press('Control+s');
    const saved = JSON.parse(readFileSync((await (await download).path())!, 'utf8'));
    expect(saved.assets.find((a: { name: string }) => a.name === 'earth.jpg').dataUrl).toMatch(/^data:image\/jpeg;base64,/);

    await page.reload();
    await page.waitForSelector('html[data-editor-ready="true"]', { timeout: 30_000 });
    expect(await page.textContent('[data-testid="status-line"]')).toBe('Resumed Orivex Studio Showcase');
    await showScene(page, 'earth');
    await page.waitForSelector('[data-testid="panorama-view"][data-ready="true"]', { timeout: 30_000 });
    expect(await page.getAttribute('[data-testid="panorama-view"]', 'data-source')).toBe('media');
    await page.context().close();
  });

  it('shows the failure card for a picture that fails later, keeps the photo step open and stops the export', async () => {
    const page = await freshEditor();
    // A project kept in the browser whose scene's picture bytes are a PDF.
    await page.evaluate((pdf) => {
      const editor = (window as unknown as { __orivexEditor: { getState(): { document: Record<string, unknown> & { areas: Array<{ id: string }> } } } }).__orivexEditor;
      const base = editor.getState().document;
      const doc = {
        ...base,
        id: 'project-broken-picture',
        name: 'Broken Picture',
        assets: [{ id: 'asset-panorama-1', name: 'hall.jpg', kind: 'panorama', relativePath: 'assets/hall.jpg', mimeType: 'image/jpeg', sizeBytes: 1000, dataUrl: `data:image/jpeg;base64,${pdf}` }],
        scenes: [{ id: 'scene-hall', name: 'Hall', areaId: base.areas[0].id, panoramaAssetId: 'asset-panorama-1', initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots: [] }],
        settings: { startSceneId: 'scene-hall' },
      };
      localStorage.setItem('vistrel-studio.browser-project', JSON.stringify(doc));
    }, pdfBytes().toString('base64'));
    await page.reload();
    await page.waitForSelector('html[data-editor-ready="true"]', { timeout: 30_000 });
    expect(await page.textContent('[data-testid="document-title"]')).toBe('Broken Picture');

    await page.waitForSelector('[data-testid="panorama-error"]', { timeout: 30_000 });
    expect(await page.textContent('[data-testid="panorama-error"]')).toBe('Panorama could not be displayed' + 'Reassign the original image from Assets and try again.');
    expect(await page.textContent('[data-testid="scene-chip"]')).not.toContain('360° photo');
    await page.waitForSelector('.checks li:has-text("Scene \\"Hall\\" has a 360° photo that is missing or cannot be read")');
    await page.screenshot({ path: join(screenshotDir, 'editor-panorama-failed.png') });

    await page.click('.checklist .pill-btn');
    expect(await page.isDisabled('.checklist-panel button:has-text("Import your 360° photos")')).toBe(false);

    await page.click('nav button[title="Export"]');
    await page.waitForSelector('.alert:has-text("Scene \\"Hall\\" has a 360° photo that is missing or cannot be read")');
    expect(await page.isDisabled('button:has-text("Build export")')).toBe(true);
    await page.context().close();
  });
});
