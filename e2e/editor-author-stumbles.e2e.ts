// What an author meets in the first hour, in Chromium (browser mode): name fields that hold the typing,
// full-screen views above everything, dialogs that keep and give back the focus, toasts that stay few,
// and the view turning to the hotspot being worked on.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { screenshotDir, openEditorInBrowser, type EditorInBrowser } from './editorSupport.ts';

let editor: EditorInBrowser;
let page: Page;

const view = '[data-testid="panorama-view"]';
const properties = '[data-testid="hotspot-properties"]';
const hotspotList = '[aria-label="Hotspots of this scene"]';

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

type Session = {
  getState(): { document: { scenes: Array<{ id: string; hotspots: object[] }> } };
  openDocument(document: unknown, path: string): void;
  setActiveScene(id: string): void;
  selectHotspot(id: string): void;
};

/** Adds `hotspot` to the first scene of the open document (opened afresh) and selects it. */
async function withHotspot(hotspot: object): Promise<void> {
  await page.evaluate((added) => {
    const session = (window as unknown as { __orivexEditor: Session }).__orivexEditor;
    const document = structuredClone(session.getState().document);
    const scene = document.scenes[0]!;
    scene.hotspots.push(added);
    session.openDocument(document, '');
    session.setActiveScene(scene.id);
    session.selectHotspot((added as { id: string }).id);
  }, hotspot);
}

/** Whether the focused element is inside `selector`. */
const focusInside = (selector: string) => page.evaluate((s) => Boolean(document.activeElement?.closest(s)), selector);

describe('name fields', () => {
  const nameFields: Array<[string, () => ReturnType<Page['locator']>, string]> = [
    ['hotspot label', () => page.locator(properties).getByLabel('Label', { exact: true }), 'Untitled Hotspot'],
    ['scene name', () => page.locator('.prop-group', { has: page.locator('h3', { hasText: /^Scene$/ }) }).getByLabel('Name', { exact: true }), 'Untitled Scene'],
    ['project name', () => page.locator('.prop-group', { has: page.locator('h3', { hasText: /^Project$/ }) }).getByLabel('Name', { exact: true }), 'Untitled VR Tour'],
  ];

  it.each(nameFields)('the %s holds what the author types after clearing it, and takes the default name only on leaving it empty', async (_name, locate, fallback) => {
    if (!(await page.locator(properties).count())) await page.locator(`${hotspotList} button`).first().click();
    const field = locate();
    await field.click();
    await field.press('ControlOrMeta+a');
    await field.press('Backspace');
    expect(await field.inputValue()).toBe('');
    await field.pressSequentially('Lobby');
    expect(await field.inputValue()).toBe('Lobby');

    await field.press('ControlOrMeta+a');
    await field.press('Backspace');
    await field.press('Tab');
    expect(await locate().inputValue()).toBe(fallback);
  });
});

describe('full-screen views', () => {
  it("open over the whole page from the hotspot's content preview, take the focus and give it back", async () => {
    await withHotspot({ id: 'hotspot-tv', type: 'object', label: 'Television', position: { yaw: 20, pitch: 0 }, assetId: 'asset-qled-tv-model' });
    const preview = page.locator('[data-testid="hotspot-content-preview"]');
    const open = preview.locator('button:has-text("Full screen")');
    await open.waitFor({ timeout: 90_000 });
    // Two software-drawn model views on a busy machine: the page may answer slowly.
    await open.click({ timeout: 120_000 });
    const dialog = page.locator('[role="dialog"][aria-label^="Fullscreen 3D model viewer"]');
    await dialog.waitFor({ timeout: 60_000 });
    const box = (await dialog.boundingBox())!;
    const viewport = page.viewportSize()!;
    expect(box.width).toBeGreaterThan(viewport.width * 0.8);
    expect(box.height).toBeGreaterThan(viewport.height * 0.8);
    expect(await focusInside('[role="dialog"]')).toBe(true);
    await dialog.locator('[data-testid="model-canvas"][data-ready="true"]').waitFor({ state: 'attached', timeout: 90_000 });
    await page.screenshot({ path: join(screenshotDir, 'editor-model-fullscreen-from-preview.png') });
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached', timeout: 60_000 });
    expect(await open.evaluate((button) => button === document.activeElement)).toBe(true);
  }, 300_000);
});

describe('scene cards in the explorer', () => {
  const names = () => page.locator('.explorer .scene-card .scene-name').allTextContents();

  it.each([
    ['picture', '.scene-thumb img'],
    ['name', '.scene-name'],
  ])('move when dragged by their %s, and the next click on a card opens its scene', async (_part, grab) => {
    await page.click('nav button.nav-item[title="Scenes"]');
    // Every scene gets a small picture of its own (the sample's scenes have none).
    await page.evaluate(() => {
      const session = (window as unknown as { __orivexEditor: Session }).__orivexEditor;
      const document = structuredClone(session.getState().document) as unknown as { assets: object[]; scenes: Array<{ thumbnailAssetId?: string }> };
      const canvas = window.document.createElement('canvas');
      canvas.width = 64;
      canvas.height = 32;
      const g = canvas.getContext('2d')!;
      g.fillStyle = '#3a7';
      g.fillRect(0, 0, 64, 32);
      document.assets.push({ id: 'asset-thumb', name: 'thumb.png', kind: 'image', dataUrl: canvas.toDataURL('image/png') });
      for (const scene of document.scenes) scene.thumbnailAssetId = 'asset-thumb';
      session.openDocument(document, '');
    });
    const before = await names();
    expect(before.length).toBeGreaterThanOrEqual(2);
    const picture = page.locator('.explorer .scene-card').nth(1).locator(grab);
    const from = (await picture.boundingBox())!;
    const to = (await page.locator('.explorer .scene-card').first().boundingBox())!;
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    for (let i = 1; i <= 8; i += 1) await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2 + ((to.y + 4 - from.y - from.height / 2) * i) / 8);
    await page.mouse.up();
    expect(await names()).toEqual([before[1], before[0], ...before.slice(2)]);

    const other = page.locator('.explorer .scene-card:not(.active)').first();
    const name = await other.locator('.scene-name').textContent();
    await other.click();
    await page.waitForFunction((n) => document.querySelector('.scene-label-name')?.textContent === n, name, { timeout: 5_000 });
  });
});

describe('dialogs', () => {
  it('open on the safe choice of a deletion, keep the focus inside and give it back to what opened them', async () => {
    await page.click('nav button.nav-item[title="Scenes"]');
    if (!(await page.locator(properties).count())) await page.locator(`${hotspotList} button`).first().click();
    const label = await page.locator(properties).getByLabel('Label', { exact: true }).inputValue();
    const opener = page.locator(`${properties} button[aria-label="Delete hotspot"]`);
    await opener.click();
    const dialog = page.locator('[role="dialog"]');
    await dialog.waitFor();
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Cancel');
    for (let i = 0; i < 5; i += 1) {
      await page.keyboard.press(i % 2 ? 'Shift+Tab' : 'Tab');
      expect(await focusInside('[role="dialog"]')).toBe(true);
    }
    await page.screenshot({ path: join(screenshotDir, 'editor-dialog-delete-hotspot.png') });
    // Back on Cancel: Enter keeps the hotspot.
    await page.keyboard.press('Shift+Tab');
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Cancel');
    await page.keyboard.press('Enter');
    await dialog.waitFor({ state: 'detached' });
    expect(await page.locator(properties).getByLabel('Label', { exact: true }).inputValue()).toBe(label);
    expect(await opener.evaluate((button) => button === document.activeElement)).toBe(true);
  });
});

describe('what covers the view', () => {
  const overlap = (a: { x: number; y: number; width: number; height: number }, b: typeof a) =>
    a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

  it('the placement banner leaves the scene label free, and the content preview takes at most a third of the view at 1280×800', async () => {
    await page.setViewportSize({ width: 1280, height: 800 });
    try {
      await page.click('nav button.nav-item[title="Scenes"]');
      await page.click('[data-testid="hotspot-palette"] button:has-text("Info")');
      const banner = (await page.locator('[data-testid="placement-banner"]').boundingBox())!;
      const label = (await page.locator('.scene-label').boundingBox())!;
      expect(overlap(banner, label)).toBe(false);
      await page.keyboard.press('Escape');

      await withHotspot({ id: 'hotspot-note', type: 'info', label: 'Note', position: { yaw: 10, pitch: 0 }, popupSize: 'large', description: 'A long note. '.repeat(30) });
      const preview = (await page.locator('[data-testid="hotspot-content-preview"]').boundingBox())!;
      const canvas = (await page.locator(`${view} canvas`).boundingBox())!;
      expect((preview.width * preview.height) / (canvas.width * canvas.height)).toBeLessThan(0.34);
      await page.screenshot({ path: join(screenshotDir, 'editor-preview-beside-hotspot.png') });
    } finally {
      await page.setViewportSize({ width: 1440, height: 900 });
    }
  });
});

describe('properties that apply', () => {
  it("a highlight's Appearance offers no marker-only settings", async () => {
    const corners = [
      { yaw: -20, pitch: 10 },
      { yaw: 20, pitch: 10 },
      { yaw: 20, pitch: -10 },
      { yaw: -20, pitch: -10 },
    ];
    await withHotspot({ id: 'hotspot-area', type: 'info', label: 'Machine', position: { yaw: 0, pitch: 0 }, polygon: corners });
    await page.click(`${properties} [role="tab"]:has-text("Appearance")`);
    const labels = await page.locator(`${properties} .field > span, ${properties} .check > span`).allTextContents();
    expect(labels).toContain('Colour');
    const offered = (name: string) => labels.some((label) => label === name || label.startsWith(`${name} `));
    expect(['Size', 'Icon', 'Marker image', 'Pulse', 'Marker shape'].filter(offered)).toEqual([]);
    await page.click(`${properties} [role="tab"]:has-text("Content")`);
  });
});

describe('smaller things', () => {
  it('the map\'s scene inspector duplicates a scene, and a website link is asked for under "Website link"', async () => {
    await page.click('nav button.nav-item[title="Maps"]');
    await page.click('button[role="radio"]:has-text("Generated map")');
    const scenes = async () => page.evaluate(() => (window as unknown as { __orivexEditor: Session }).__orivexEditor.getState().document.scenes.length);
    const before = await scenes();
    await page.locator('.map-room button.map-scene').first().click();
    await page.locator('.scene-inspector button:has-text("Duplicate")').click();
    expect(await scenes()).toBe(before + 1);

    await page.click('nav button.nav-item[title="Scenes"]');
    await page.click('[data-testid="hotspot-palette"] button:has-text("Link")');
    expect(await page.textContent('[data-testid="placement-banner"]')).toContain('website link');
    const canvas = (await page.locator(`${view} canvas`).boundingBox())!;
    await page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height * 0.8);
    await page.locator(properties).getByLabel('Website link', { exact: true }).waitFor();
  });
});
