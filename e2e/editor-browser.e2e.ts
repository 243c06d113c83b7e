// The author's road in a plain browser (no desktop host): new project → import two 360° pictures →
// save → reload → resumed; an edit survives a crash as a recovery snapshot; Build export writes the
// package into a folder, and the exported tour opens in Chromium served by `orivex-studio serve`.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync, mkdtempSync, readFileSync, existsSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { answerPickersWithOriginFiles, copyOriginFiles, editorDist, launchChromium, screenshotDir, serveFolder } from './editorSupport.ts';
import { makeEquirectJpeg } from './playerPictures.ts';
import { orivexBinary, serveFolder as serveWithStudio } from './playerPackage.ts';
import { AUTOSAVE_DELAY_MS, BROWSER_RECOVERY_PREFIX } from '../editor/src/constants.ts';
import { spawnSync } from 'node:child_process';

/** True when the built executable has the `serve` command. */
function studioServes(): boolean {
  if (!existsSync(orivexBinary())) return false;
  const probe = spawnSync(orivexBinary(), ['serve'], { encoding: 'utf8', timeout: 10_000 });
  return /serve DIR/.test(`${probe.stdout}${probe.stderr}`);
}

let server: { url: string; close: () => Promise<void> };
let browser: Browser;
let context: BrowserContext;
let page: Page;

async function waitReady(p: Page) {
  await p.waitForSelector('html[data-editor-ready="true"]', { timeout: 30_000 });
}

async function statusLine(p: Page) {
  return (await p.textContent('[data-testid="status-line"]'))?.trim() ?? '';
}

beforeAll(async () => {
  if (!existsSync(join(editorDist, 'index.html'))) throw new Error('editor/dist is missing: run npm run build first');
  mkdirSync(screenshotDir, { recursive: true });
  server = await serveFolder(editorDist);
  browser = await launchChromium();
  context = await browser.newContext({ viewport: { width: 1440, height: 900 }, acceptDownloads: true });
  await context.addInitScript(answerPickersWithOriginFiles);
  page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  // The page's clock: the test moves it past the recovery snapshot's delay instead of waiting for it.
  await page.clock.install();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe('editor in a plain browser', () => {
  it('shows the sample tour in the workspace', async () => {
    await page.goto(server.url);
    await waitReady(page);
    expect(await page.textContent('[data-testid="document-title"]')).toBe('Orivex Studio Showcase');
    await page.click('button[aria-label="Show the project explorer"]');
    await page.click('button[aria-label="Show properties"]');
    await page.waitForSelector('[data-testid="panorama-view"][data-ready="true"]', { timeout: 30_000 });
    await page.screenshot({ path: join(screenshotDir, 'editor-workspace.png') });
  });

  it('creates a project, imports two 360° pictures, saves, and resumes it after a reload', async () => {
    await page.click('button[title="New project"]');
    await page.waitForSelector('.modal input');
    await page.fill('.modal input', 'E2E Tour');
    await page.click('.modal button.btn-primary');
    await page.waitForFunction(() => document.querySelector('[data-testid="document-title"]')?.textContent === 'E2E Tour');
    expect(await statusLine(page)).toBe('New project created');

    const chooser = page.waitForEvent('filechooser');
    await page.click('button:has-text("Upload 360 photos")');
    const files = await chooser;
    expect(files.isMultiple()).toBe(true);
    await files.setFiles([
      { name: 'Lobby.jpg', mimeType: 'image/jpeg', buffer: makeEquirectJpeg('A', 2048, 1024) },
      { name: 'Hall.jpg', mimeType: 'image/jpeg', buffer: makeEquirectJpeg('B', 2048, 1024) },
    ]);
    await page.waitForFunction(() => document.querySelector('[data-testid="status-line"]')?.textContent === 'Imported 2 panoramas');
    expect(await page.textContent('[data-testid="document-title"]')).toBe('E2E Tour *');
    expect(await page.locator('.scene-card .scene-name').allTextContents()).toEqual(['Lobby', 'Hall']);
    await page.waitForSelector('[data-testid="panorama-view"][data-ready="true"]', { timeout: 30_000 });
    expect(await page.textContent('[data-testid="scene-chip"]')).toContain('360° photo');

    const download = page.waitForEvent('download');
    await page.keyboard.press('Control+s');
    const saved = await download;
    expect(saved.suggestedFilename()).toBe('e2e-tour.json');
    const savedText = readFileSync((await saved.path())!, 'utf8');
    const savedDoc = JSON.parse(savedText);
    expect(savedDoc.scenes).toHaveLength(2);
    expect(savedDoc.assets[0].dataUrl).toMatch(/^data:image\/jpeg;base64,/);
    expect(savedText).not.toContain('blob:');
    await page.waitForFunction(() => document.querySelector('[data-testid="document-title"]')?.textContent === 'E2E Tour');

    await page.reload();
    await waitReady(page);
    expect(await page.textContent('[data-testid="document-title"]')).toBe('E2E Tour');
    expect(await statusLine(page)).toBe('Resumed E2E Tour');
    expect(await page.locator('.scene-card .scene-name').allTextContents()).toEqual(['Lobby', 'Hall']);
  });

  it('offers unsaved changes again after the page was closed mid-edit', async () => {
    const name = page.locator('.properties .prop-group').first().locator('input').first();
    await name.fill('E2E Tour renamed');
    await page.clock.fastForward(AUTOSAVE_DELAY_MS);
    await page.waitForFunction(
      ([prefix, name]) => Object.keys(localStorage).some((key) => key.startsWith(prefix) && localStorage.getItem(key)!.includes(name)),
      [BROWSER_RECOVERY_PREFIX, 'E2E Tour renamed'],
    );
    const recoveryQuestion = '.modal h2:has-text("Recover unsaved changes?")';
    // Escape and a click beside the question decide nothing: the changes are offered again next time.
    for (const dismiss of [() => page.keyboard.press('Escape'), () => page.mouse.click(8, 8)]) {
      await page.reload();
      await page.waitForSelector(recoveryQuestion);
      await dismiss();
      await page.waitForSelector(recoveryQuestion, { state: 'detached' });
      expect(await page.textContent('[data-testid="document-title"]')).toBe('E2E Tour');
    }
    await page.reload();
    await page.waitForSelector(recoveryQuestion);
    expect(await page.textContent('.modal-message')).toContain('changes to "E2E Tour" were saved');
    await page.click('.modal button:has-text("Restore changes")');
    await page.waitForFunction(() => document.querySelector('[data-testid="document-title"]')?.textContent === 'E2E Tour renamed *');
    expect(await statusLine(page)).toBe('Restored unsaved changes - save to keep them');
    await page.keyboard.press('Control+z');
    expect(await statusLine(page)).toBe('Restored unsaved changes - save to keep them');
  });

  it('builds the export into a folder and the exported tour opens in Chromium', async () => {
    await page.click('nav button[title="Export"]');
    await page.waitForSelector('h1:has-text("Export")');
    expect(await page.textContent('[data-testid="summary-scenes"]')).toBe('2');
    await page.screenshot({ path: join(screenshotDir, 'editor-export.png') });
    await page.click('button:has-text("Build export")');
    await page.waitForFunction(() => (document.querySelector('[data-testid="status-line"]')?.textContent ?? '').startsWith('Saved package'), undefined, {
      timeout: 60_000,
    });
    expect(await statusLine(page)).toBe('Saved package e2e-tour-renamed.json with 4 asset files');
    expect(await page.textContent('[data-testid="document-title"]')).toBe('E2E Tour renamed');

    // Read the package back from the folder the export wrote.
    const packageDir = mkdtempSync(join(tmpdir(), 'orivex-editor-export-'));
    const paths = (await copyOriginFiles(page, packageDir)).sort();
    expect(paths).toContain('index.html');
    expect(paths).toContain('e2e-tour-renamed.json');
    expect(paths.filter((p) => p.startsWith('assets/'))).toHaveLength(4);
    const project = JSON.parse(readFileSync(join(packageDir, 'e2e-tour-renamed.json'), 'utf8'));
    for (const asset of project.assets) expect(existsSync(join(packageDir, asset.relativePath))).toBe(true);
    expect(readdirSync(join(packageDir, 'assets')).length).toBe(4);

    // The exported tour is served by the studio's own server; a build without it falls back to a plain one.
    let tourServer: { url: string; stop: () => Promise<void> };
    if (studioServes()) {
      tourServer = await serveWithStudio(packageDir);
    } else {
      console.warn('orivex-studio serve is not available: serving the export with the test server');
      const plain = await serveFolder(packageDir);
      tourServer = { url: plain.url, stop: plain.close };
    }
    try {
      const tour = await context.newPage();
      await tour.goto(tourServer.url);
      await tour.waitForFunction(() => document.querySelector('#loading')?.hasAttribute('hidden') || getComputedStyle(document.querySelector('#loading')!).display === 'none', undefined, {
        timeout: 60_000,
      });
      expect(await tour.title()).toBe('E2E Tour renamed');
      await tour.waitForTimeout(1500);
      await tour.screenshot({ path: join(screenshotDir, 'editor-exported-tour.png') });
      await tour.close();
    } finally {
      await tourServer.stop();
    }
  });
});
