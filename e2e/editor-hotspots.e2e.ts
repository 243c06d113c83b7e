// Hotspot authoring in Chromium (browser mode): the palette starts a placement, a click on the panorama
// places the hotspot where the view looks, its properties edit it, undo and redo step through the edits
// one by one, Escape cancels a placement, the arrival view is picked in the target
// scene, a media hotspot brings its imported file, and the saved document holds it all.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { screenshotDir, openEditorInBrowser, type EditorInBrowser } from './editorSupport.ts';
import { COALESCE_WINDOW_MS } from '../editor/src/operations/history.ts';

let editor: EditorInBrowser;
let page: Page;

const view = '[data-testid="panorama-view"]';
const status = () => page.textContent('[data-testid="status-line"]');
const waitStatus = (text: string) =>
  page.waitForFunction((t) => document.querySelector('[data-testid="status-line"]')?.textContent === t, text, { timeout: 15_000 });

/** The yaw and pitch the scene chip shows, in whole degrees. */
async function cameraDirection(): Promise<{ yaw: number; pitch: number }> {
  const text = (await page.textContent('[data-testid="scene-chip"]')) ?? '';
  const match = /Yaw (-?\d+)° · Pitch (-?\d+)°/.exec(text);
  if (!match) throw new Error(`No direction in the scene chip: ${text}`);
  return { yaw: Number(match[1]), pitch: Number(match[2]) };
}

/** The hotspot count the active scene's explorer card shows. */
async function hotspotCount(scene: string): Promise<number> {
  const meta = (await page.locator('.scene-card', { hasText: scene }).locator('.scene-meta').textContent()) ?? '';
  return Number(/(\d+) hotspots?/.exec(meta)?.[1]);
}

const properties = '[data-testid="hotspot-properties"]';
const field = (label: string) => page.locator(properties).getByLabel(label, { exact: true });

/** Clicks the bare panorama below the middle of the view (the middle holds the sample's wall text). */
async function clickViewBelowCentre() {
  const box = (await page.locator(`${view} canvas`).boundingBox())!;
  await page.mouse.click(box.x + box.width / 2, box.y + box.height * 0.8);
}

beforeAll(async () => {
  // Saving in browser mode then offers the file as a download, which the test reads back.
  editor = await openEditorInBrowser({
    context: { acceptDownloads: true },
    prepare: async (context) => {
      await context.addInitScript(() => {
        (window as unknown as Record<string, unknown>).showSaveFilePicker = undefined;
      });
      // The page's clock: the test moves it past the undo step's joining window instead of waiting.
      await context.clock.install();
    },
  });
  page = editor.page;
  await page.click('button[aria-label="Show the project explorer"]');
  await page.click('button[aria-label="Show properties"]');
  await page.waitForSelector(`${view}[data-ready="true"]`, { timeout: 30_000 });
});

afterAll(async () => {
  await editor?.close();
});

describe('placing and editing hotspots', () => {
  it('offers the palette in its order and places a navigation hotspot where the panorama is clicked', async () => {
    const items = await page.locator('[data-testid="hotspot-palette"] button').evaluateAll((buttons) => buttons.map((b) => [b.textContent, b.getAttribute('title')]));
    expect(items.map(([name]) => name)).toEqual(['Navigate', 'Info', 'Image', 'Video', 'Landmark', 'Link', 'Text', 'Audio', '3D Object', 'Document']);
    expect(items[4][1]).toBe('A name on a pole marking a place - a building, a road, a view. No click needed');

    const before = await hotspotCount('Welcome Lobby');
    const aim = await cameraDirection();
    await page.click('[data-testid="hotspot-palette"] button:has-text("Navigate")');
    expect(await page.textContent('[data-testid="placement-banner"]')).toContain('Click panorama to place navigation point');
    await page.screenshot({ path: join(screenshotDir, 'editor-hotspot-placing.png') });
    await clickViewBelowCentre();
    await waitStatus('Placed hotspot Production Floor');
    expect(await page.locator('[data-testid="placement-banner"]').count()).toBe(0);
    expect(await hotspotCount('Welcome Lobby')).toBe(before + 1);

    // The new hotspot is selected; it sits straight below the middle of the view, in whole degrees.
    await page.waitForSelector(properties);
    expect(await page.textContent(`${properties} h3`)).toBe('Navigation point');
    await page.click(`${properties} [role="tab"]:has-text("Position")`);
    const yaw = Number(await field('Yaw').inputValue());
    const pitch = Number(await field('Pitch').inputValue());
    expect(Number.isInteger(yaw) && Number.isInteger(pitch)).toBe(true);
    expect(Math.abs(yaw - aim.yaw)).toBeLessThanOrEqual(1);
    expect(pitch).toBeLessThan(aim.pitch - 10);
  });

  it('edits in the properties; undo and redo walk the edits one by one', async () => {
    const yaw = Number(await field('Yaw').inputValue());
    const label = field('Label');
    await label.fill('Exit door');
    // Edits of the same kind within the joining window make one undo step; past it the nudge is its own.
    await page.clock.fastForward(COALESCE_WINDOW_MS);
    await page.click(`${properties} button[aria-label="Nudge right"]`, { modifiers: ['Shift'] });
    const nudged = ((yaw + 10 + 540) % 360) - 180;
    expect(Number(await field('Yaw').inputValue())).toBe(nudged);
    await page.screenshot({ path: join(screenshotDir, 'editor-hotspot-properties.png') });

    await page.click('button[aria-label="Undo"]');
    expect(Number(await field('Yaw').inputValue())).toBe(yaw);
    expect(await label.inputValue()).toBe('Exit door');
    await page.click('button[aria-label="Undo"]');
    expect(await label.inputValue()).toBe('Production Floor');
    await page.click('button[aria-label="Redo"]');
    await page.click('button[aria-label="Redo"]');
    expect(await label.inputValue()).toBe('Exit door');
    expect(Number(await field('Yaw').inputValue())).toBe(nudged);
    expect(await status()).toBe('Redid change');
  });

  it('Escape ends a placement without a hotspot', async () => {
    const before = await hotspotCount('Welcome Lobby');
    await page.click('[data-testid="hotspot-palette"] button:has-text("Info")');
    expect(await page.textContent('[data-testid="placement-banner"]')).toContain('Click panorama to place info point');
    expect(await page.locator(properties).count()).toBe(0);
    await page.keyboard.press('Escape');
    await waitStatus('Placement cancelled');
    expect(await page.locator('[data-testid="placement-banner"]').count()).toBe(0);
    expect(await hotspotCount('Welcome Lobby')).toBe(before);
  });

  it('picks the arrival view in the target scene and comes back with the hotspot selected', async () => {
    // Chosen from the scene's list: a click on a navigation marker would open its scene instead.
    await page.click('.hotspot-list button:has-text("Exit door")');
    expect(await field('Label').inputValue()).toBe('Exit door');
    await page.click(`${properties} [role="tab"]:has-text("Destination")`);
    await page.locator('.properties').screenshot({ path: join(screenshotDir, 'editor-hotspot-destination.png') });
    await page.click(`${properties} button:has-text("Choose view")`);
    await page.waitForSelector('[data-testid="arrival-banner"]');
    expect(await page.textContent('.scene-label-name')).toBe('Production Floor');
    await page.waitForSelector(`${view}[data-ready="true"]`, { timeout: 30_000 });
    await page.screenshot({ path: join(screenshotDir, 'editor-arrival-pick.png') });
    const facing = await cameraDirection();
    await page.click('[data-testid="arrival-banner"] button:has-text("Use this view")');
    await waitStatus('Set where visitors look when they arrive');
    expect(await page.textContent('.scene-label-name')).toBe('Welcome Lobby');
    expect(await page.textContent(`${properties} .field-value`)).toContain(`Yaw ${facing.yaw}°, pitch ${facing.pitch}°`);
    expect(await page.locator(`${properties} button:has-text("Change")`).count()).toBe(1);
  });

  it('moves the hotspot by pressing on the flattened mini map, but not while it is locked', async () => {
    await page.click('.hotspot-list button:has-text("Exit door")');
    await page.click(`${properties} [role="tab"]:has-text("Position")`);
    const map = page.locator('[data-testid="position-mini-map"]');
    const box = (await map.boundingBox())!;
    await page.mouse.click(box.x + box.width * 0.25, box.y + box.height * 0.5);
    expect(Number(await field('Yaw').inputValue())).toBe(-90);
    expect(Number(await field('Pitch').inputValue())).toBe(0);
    await page.screenshot({ path: join(screenshotDir, 'editor-hotspot-mini-map.png') });

    await page.click(`${properties} button[aria-label="Lock hotspot"]`);
    await waitStatus('Updated hotspot options');
    await page.mouse.click(box.x + box.width * 0.75, box.y + box.height * 0.5);
    expect(Number(await field('Yaw').inputValue())).toBe(-90);
    await page.click(`${properties} button[aria-label="Unlock hotspot"]`);
  });

  it('places an image hotspot with its imported picture, and saves it all', async () => {
    const chooser = page.waitForEvent('filechooser');
    await page.click('[data-testid="hotspot-palette"] button:has-text("Image")');
    await (await chooser).setFiles([{ name: 'Control panel.jpg', mimeType: 'image/jpeg', buffer: readFileSync('/usr/share/xplanet/images/earth.jpg') }]);
    await page.waitForSelector('[data-testid="placement-banner"]:has-text("Click panorama to place Control panel")');
    await clickViewBelowCentre();
    await waitStatus('Placed image hotspot Control panel');
    expect(await page.textContent(`${properties} h3`)).toBe('Image media point');
    await page.screenshot({ path: join(screenshotDir, 'editor-image-hotspot.png') });
    await page.click(`${properties} [role="tab"]:has-text("Appearance")`);
    await page.locator('.properties').screenshot({ path: join(screenshotDir, 'editor-hotspot-appearance.png') });

    const download = page.waitForEvent('download');
    await page.click('button[title^="Save"]');

    const saved = JSON.parse(readFileSync((await (await download).path())!, 'utf8'));
    const lobby = saved.scenes.find((s: { name: string }) => s.name === 'Welcome Lobby');
    const exit = lobby.hotspots.find((h: { label: string }) => h.label === 'Exit door');
    expect(exit).toMatchObject({ type: 'navigation', targetView: { fov: expect.any(Number) } });
    const image = lobby.hotspots.find((h: { type: string }) => h.type === 'image');
    const asset = saved.assets.find((a: { id: string }) => a.id === image.assetId);
    expect(asset).toMatchObject({ name: 'Control panel.jpg', kind: 'image' });
  });
});

describe('the asset library', () => {
  it('shows how each asset is used, renames on leaving the name, and keeps used assets from deletion', async () => {
    await page.click('nav button[title="Assets"]');
    const row = page.locator('tr', { has: page.locator('input[aria-label="Name of Control panel.jpg"]') });
    expect(await row.locator('td').nth(3).textContent()).toBe('1 hotspot');
    expect(await row.locator('button[aria-label^="Delete"]').isDisabled()).toBe(true);
    const name = row.locator('input');
    await name.fill('Panel photo.jpg');
    await name.press('Enter');
    await waitStatus('Renamed asset to Panel photo.jpg');
    await page.screenshot({ path: join(screenshotDir, 'editor-asset-library.png') });
    await page.click('button[aria-label="Undo"]');
    await page.waitForSelector('input[aria-label="Name of Control panel.jpg"]');
  });
});

describe('choosing a destination on the navigation map', () => {
  it('offers every other scene, marks the current destination, and a click on a scene makes it the destination', async () => {
    await page.click('nav button[title="Scenes"]');
    await page.click('button[aria-label="Add generated scene"]');
    await waitStatus('Added Scene 3');
    await page.click('.scene-card:has-text("Welcome Lobby")');
    await page.click('.hotspot-list button:has-text("Next Scene")');
    await page.click(`${properties} [role="tab"]:has-text("Destination")`);
    await page.click(`${properties} button:has-text("Choose on the navigation map")`);
    const map = page.locator('[data-testid="destination-map"]');
    await map.waitFor();
    // Its own scene is shown but not offered; the current destination is marked.
    const card = (name: string) => map.locator('[data-scene-card]', { hasText: name });
    expect(await card('Welcome Lobby').isDisabled()).toBe(true);
    expect(await card('Welcome Lobby').textContent()).toContain('This scene');
    expect(await card('Production Floor').textContent()).toContain('Current destination');
    await page.screenshot({ path: join(screenshotDir, 'editor-destination-map.png') });
    await card('Scene 3').click();
    await waitStatus('Updated navigation target');
    expect(await map.count()).toBe(0);
    const goesTo = page.locator(properties).locator('label.field', { hasText: 'Goes to' }).locator('select');
    expect(await goesTo.evaluate((select: HTMLSelectElement) => select.selectedOptions[0]?.textContent)).toBe('Scene 3');
  });
});
