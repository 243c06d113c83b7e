// The editor's model view in Chromium: the sample's television opens full screen from the asset
// library, explodes, and names the part under the pointer.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { screenshotDir, openEditorInBrowser, type EditorInBrowser } from './editorSupport.ts';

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
    await page.click('nav button.nav-item[title="Assets"]');
    await page.click('button[aria-label^="View QLED TV"]', { noWaitAfter: true, timeout: 90_000 });
    const dialog = page.locator('[role="dialog"][aria-label^="Fullscreen 3D model viewer for QLED TV"]');
    await dialog.waitFor({ timeout: 90_000 });
    await dialog.locator('[data-testid="model-canvas"][data-ready="true"]').waitFor({ state: 'attached', timeout: 90_000 });
    expect(await dialog.textContent()).toContain('Drag to rotate, scroll to zoom');
    await dialog.locator('button:has-text("Show exploded view")').click({ timeout: 60_000 });
    await page.waitForFunction(() => document.querySelector('.model-hint')?.textContent === 'Hover over a part to see its name');
    await page.waitForTimeout(1500); // the parts glide apart over a few frames
    const box = (await dialog.locator('[data-testid="model-canvas"]').boundingBox())!;
    let label: string | null = null;
    // Software rendering on a busy machine draws slowly, and pointer moves reach the page with the frames.
    for (const fx of [0.5, 0.6, 0.4]) {
      if (label) break;
      await page.mouse.move(box.x + box.width * fx, box.y + box.height * 0.5, { steps: 3 });
      label = await page
        .waitForFunction(() => document.querySelector('[data-testid="model-part-label"]')?.textContent || null, null, { timeout: 30_000, polling: 250 })
        .then((handle) => handle.jsonValue())
        .catch(() => null);
    }
    await page.screenshot({ path: join(screenshotDir, 'editor-model-exploded.png') });
    expect(label).toMatch(/\S/);
    await page.keyboard.press('Escape');
    expect(await dialog.count()).toBe(0);
  }, 240_000);
});
