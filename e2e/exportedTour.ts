// The exported package checked from the outside: its project file and the document inside its player
// page carry the authored records exactly, and the player, opened in Chromium, shows the settings it
// has features for.

import { expect } from 'vitest';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium, serveFolder } from './editorSupport.ts';
import { authoredFields, AUTHORED, expectTheRoadsFields } from './tourSettingsRoad.ts';

const ACCENT_RGB = `rgb(${[1, 3, 5].map((i) => parseInt(AUTHORED.accent.slice(i, i + 2), 16)).join(', ')})`;

/** The package's project file: the one JSON file at its top. */
export function packagedProject(dir: string): Record<string, any> {
  const [name] = readdirSync(dir).filter((file) => file.endsWith('.json'));
  return JSON.parse(readFileSync(join(dir, name), 'utf8'));
}

/**
 * Checks the package in `dir` against the document the editor held when it exported (`authored`), then
 * opens its player page in Chromium and checks what the player shows of these settings.
 */
export async function checkExportedTour(dir: string, authored: Record<string, any>, screenshot: string): Promise<void> {
  const exported = packagedProject(dir);
  expect(authoredFields(exported)).toEqual(authoredFields(authored));
  expectTheRoadsFields(exported);

  const server = await serveFolder(dir);
  const browser = await launchChromium();
  try {
    const page = await (await browser.newContext({ viewport: { width: 1280, height: 720 } })).newPage();
    page.on('pageerror', (error) => console.error('player error:', error.message));
    await page.goto(server.url);
    await page.waitForFunction(() => document.querySelector('#loading')?.hasAttribute('hidden') || getComputedStyle(document.querySelector('#loading')!).display === 'none', undefined, {
      timeout: 60_000,
    });
    // The page carries the same records as the project file.
    const inPage = await page.evaluate(() => (globalThis as unknown as { eval(code: string): unknown }).eval('project'));
    expect(authoredFields(inPage as Record<string, any>)).toEqual(authoredFields(exported));

    // The accent colour reaches the page: the open scene list names the current scene in it.
    expect(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--tour-accent').trim())).toBe(AUTHORED.accent);
    if (!(await page.locator('#sceneMenuList').isVisible())) await page.click('#sceneMenuToggle');
    const current = page.locator('.scene-menu-item.active .scene-menu-name');
    await current.waitFor();
    expect(await current.evaluate((e) => getComputedStyle(e).color)).toBe(ACCENT_RGB);
    expect(await page.textContent('#title')).toBe(exported.name);
    await page.screenshot({ path: screenshot });
  } finally {
    await browser.close();
    await server.close();
  }
}
