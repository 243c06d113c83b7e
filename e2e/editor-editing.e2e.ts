// Editing in the workspace in Chromium: the panorama view's look-around survives edits of the shown
// scene (only another scene or picture starts it afresh), and scenes can be deleted and brought back.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { screenshotDir, openEditorInBrowser, type EditorInBrowser } from './editorSupport.ts';
import { nextFrames } from './chromium.ts';

let editor: EditorInBrowser;
let page: Page;

const view = '[data-testid="panorama-view"]';

/** The yaw the scene chip shows, in whole degrees. */
async function chipYaw(p: Page): Promise<number> {
  const text = (await p.textContent('[data-testid="scene-chip"]')) ?? '';
  const match = /Yaw (-?\d+)°/.exec(text);
  if (!match) throw new Error(`No yaw in the scene chip: ${text}`);
  return Number(match[1]);
}

/** Drags across the lower part of the view (clear of the markers, which a press would grab) from right to left. */
async function lookAround(p: Page, pixels: number) {
  const box = (await p.locator(`${view} canvas`).boundingBox())!;
  const x = box.x + box.width / 2;
  const y = box.y + box.height * 0.85;
  await p.mouse.move(x, y);
  await p.mouse.down();
  for (let i = 1; i <= 10; i += 1) await p.mouse.move(x - (pixels * i) / 10, y);
  await p.mouse.up();
  // The turn eases out after the release: wait until the view draws no more frames.
  const frames = () => p.getAttribute(view, 'data-frames');
  let last: string | null = null;
  for (let now = await frames(); now !== last; now = await frames()) {
    last = now;
    await p.waitForTimeout(600);
  }
}

/** Keeps the view's canvas element so that a later check can tell whether it was replaced. */
const rememberCanvas = (p: Page) =>
  p.evaluate((selector) => {
    (window as unknown as { keptCanvas: Element | null }).keptCanvas = document.querySelector(`${selector} canvas`);
  }, view);
const sameCanvas = (p: Page) =>
  p.evaluate((selector) => (window as unknown as { keptCanvas: Element | null }).keptCanvas === document.querySelector(`${selector} canvas`), view);

beforeAll(async () => {
  editor = await openEditorInBrowser();
  page = editor.page;
  await page.click('button[aria-label="Show the project explorer"]');
  await page.click('button[aria-label="Show properties"]');
  await page.waitForSelector(`${view}[data-ready="true"]`, { timeout: 30_000 });
});

afterAll(async () => {
  await editor?.close();
});

describe('panorama view while editing', () => {
  it('keeps its canvas and the author’s direction while the scene is renamed key by key', async () => {
    await lookAround(page, 300);
    const turned = await chipYaw(page);
    expect(Math.abs(turned)).toBeGreaterThan(20);
    await rememberCanvas(page);

    const sceneName = page.locator('.prop-group').nth(1).locator('input').first();
    await sceneName.click();
    await sceneName.press('End');
    await sceneName.pressSequentially(' Hall', { delay: 40 });
    await page.waitForFunction(() => document.querySelector('.scene-label-name')?.textContent === 'Welcome Lobby Hall');
    // A rebuilt view would report its starting direction a frame later.
    await nextFrames(page);

    expect(await sameCanvas(page)).toBe(true);
    expect(await chipYaw(page)).toBe(turned);
    await page.screenshot({ path: join(screenshotDir, 'editor-panorama-renamed.png') });
  });

  it('keeps the direction when the starting view is set, and starts another scene at its own starting view', async () => {
    const turned = await chipYaw(page);
    await page.click('button:has-text("Set as starting view")');
    expect(await chipYaw(page)).toBe(turned);

    await page.click('.scene-card:has-text("Production Floor")');
    await page.waitForFunction(() => document.querySelector('.scene-label-name')?.textContent === 'Production Floor');
    await page.waitForSelector(`${view}[data-ready="true"]`, { timeout: 30_000 });
    expect(await chipYaw(page)).toBe(12);
  });
});

describe('deleting a scene', () => {
  it('asks, removes the scene and the links to it, and Undo brings both back', async () => {
    const lobbyCard = page.locator('.scene-card', { hasText: 'Welcome Lobby' });
    expect(await lobbyCard.locator('.scene-meta').textContent()).toContain('3 hotspots');
    await page.click('button:has-text("Delete scene")');
    await page.waitForSelector('.modal');
    expect(await page.textContent('.modal-message')).toBe('Delete scene "Production Floor"? Navigation links to it will also be removed.');
    await page.click('.modal button.btn-danger');
    await page.waitForFunction(() => document.querySelectorAll('.scene-card').length === 1);
    expect(await lobbyCard.locator('.scene-meta').textContent()).toContain('2 hotspots');
    expect(await page.textContent('.scene-label-name')).toBe('Welcome Lobby Hall');
    await page.screenshot({ path: join(screenshotDir, 'editor-scene-deleted.png') });

    await page.click('button[aria-label="Undo"]');
    await page.waitForFunction(() => document.querySelectorAll('.scene-card').length === 2);
    expect(await lobbyCard.locator('.scene-meta').textContent()).toContain('3 hotspots');
  });
});
