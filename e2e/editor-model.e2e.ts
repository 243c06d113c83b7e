// The editor's model view in Chromium: the sample's television opens full screen from the asset
// library, explodes, and names the part under the pointer; a 3D-model hotspot shows it in the small
// form in its properties.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import jpeg from 'jpeg-js';
import { screenshotDir, openEditorInBrowser, type EditorInBrowser } from './editorSupport.ts';
import { playwrightDriver } from './editorDriver.ts';
import { nextFrames } from './chromium.ts';
import { explodeTheTelevision } from './modelViewRoad.ts';

let editor: EditorInBrowser;
let page: Page;

beforeAll(async () => {
  editor = await openEditorInBrowser({ context: { viewport: { width: 1280, height: 800 } }, readyTimeoutMs: 60_000 });
  page = editor.page;
});

afterAll(async () => {
  await editor?.close();
});

describe('model view', () => {
  it("opens the sample's television full screen, explodes it and names the part under the pointer", async () => {
    await explodeTheTelevision(playwrightDriver(editor.page), join(screenshotDir, 'editor-model-exploded.png'));
  }, 240_000);
});

describe('a 3D-model hotspot', () => {
  it('shows its model turning in the small model view of its properties, without a full-screen button', async () => {
    type Session = {
      getState(): { document: { scenes: Array<{ id: string; hotspots: object[] }> } };
      openDocument(document: unknown, path: string): void;
      setActiveScene(id: string): void;
      selectHotspot(id: string): void;
    };
    await page.click('nav button.nav-item[title="Scenes"]');
    await page.evaluate(() => {
      const session = (window as unknown as { __orivexEditor: Session }).__orivexEditor;
      const document = structuredClone(session.getState().document);
      const scene = document.scenes[0]!;
      scene.hotspots.push({ id: 'hotspot-tv', type: 'object', label: 'Television', position: { yaw: 20, pitch: 0 }, assetId: 'asset-qled-tv-model' });
      session.openDocument(document, '');
      session.setActiveScene(scene.id);
      session.selectHotspot('hotspot-tv');
    });
    const properties = page.locator('[data-testid="hotspot-properties"]');
    if ((await properties.count()) === 0) await page.click('button[aria-label="Show properties"]');
    await properties.locator('[role="tab"]:has-text("Content")').click();
    const view = properties.locator('[data-testid="media-model-view"] .model-viewer.compact');
    await view.locator('[data-testid="model-canvas"][data-ready="true"]').waitFor({ state: 'attached', timeout: 90_000 });
    expect(await view.getAttribute('aria-label')).toBe('3D model viewer for QLED TV (exploded reference model)');
    expect(await view.locator('button:has-text("Full screen")').count()).toBe(0);
    expect(await view.locator('button:has-text("Show exploded view")').count()).toBe(0);
    await nextFrames(page, 10); // a few frames of the model turning
    const box = (await view.boundingBox())!;
    await page.screenshot({ path: join(screenshotDir, 'editor-model-compact.png') });
    // The model is drawn: many pixels of the box differ from the view's background (#111827).
    const shot = jpeg.decode(await page.screenshot({ type: 'jpeg', quality: 95, clip: box }), { useTArray: true });
    let drawn = 0;
    for (let i = 0; i < shot.data.length; i += 4) if (Math.hypot(shot.data[i]! - 0x11, shot.data[i + 1]! - 0x18, shot.data[i + 2]! - 0x27) > 40) drawn++;
    expect(drawn).toBeGreaterThan(500);
  }, 240_000);
});
