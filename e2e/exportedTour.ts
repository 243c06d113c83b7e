// The exported package checked from the outside: its project file and the document inside its player
// page carry the authored records exactly, and the player, opened in Chromium, shows the look.

import { expect } from 'vitest';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { BrowserContext } from 'playwright-core';
import { serveFolder } from './editorSupport.ts';
import { authoredFields, AUTHORED, expectTheRoadsFields, FLOOR_PLAN_PICTURE } from './tourSettingsRoad.ts';

const ACCENT_RGB = `rgb(${[1, 3, 5].map((i) => parseInt(AUTHORED.accent.slice(i, i + 2), 16)).join(', ')})`;

/** The package's project file: the one JSON file at its top. */
export function packagedProject(dir: string): Record<string, any> {
  const [name] = readdirSync(dir).filter((file) => file.endsWith('.json'));
  return JSON.parse(readFileSync(join(dir, name), 'utf8'));
}

/** The tour document inside the package's player page (its `project` constant). */
export function documentInPlayerPage(dir: string): Record<string, any> {
  const line = readFileSync(join(dir, 'index.html'), 'utf8')
    .split('\n')
    .find((l) => l.trimStart().startsWith('const project = '));
  if (!line) throw new Error('the player page has no tour document');
  return JSON.parse(line.trim().slice('const project = '.length, -1));
}

/**
 * The package in `dir` against the document the editor held when it exported (`authored`): the
 * project file and the player page's document carry the authored records, with the road's values.
 */
export function checkExportedPackage(dir: string, authored: Record<string, any>): Record<string, any> {
  const exported = packagedProject(dir);
  expect(authoredFields(exported)).toEqual(authoredFields(authored));
  expectTheRoadsFields(exported);
  expect(authoredFields(documentInPlayerPage(dir))).toEqual(authoredFields(exported));
  // The floor plan's picture travels in the package, as the author uploaded it.
  const planAsset = exported.assets.find((asset: { id: string }) => asset.id === exported.floorplans[0].assetId);
  expect(readFileSync(join(dir, planAsset.relativePath)).equals(readFileSync(FLOOR_PLAN_PICTURE))).toBe(true);
  return exported;
}

/** Opens the package's player page in Chromium: the tour's title shows and the accent colour is the author's. */
export async function checkPlayerShowsTheLook(context: BrowserContext, dir: string, tourName: string, screenshot: string): Promise<void> {
  const server = await serveFolder(dir);
  const page = await context.newPage();
  try {
    page.on('pageerror', (error) => console.error('player error:', error.message));
    await page.setViewportSize({ width: 1280, height: 720 });
    await page.goto(server.url);
    // The author's welcome page greets the visitor first; entering reveals the tour.
    const welcome = page.locator('#welcomeScreen');
    await welcome.waitFor();
    expect(await page.textContent('#welcomeTitle')).toBe(AUTHORED.welcomeTitle);
    await page.screenshot({ path: screenshot.replace(/\.png$/, '-welcome.png') });
    await page.click('#welcomeEnter');
    await welcome.waitFor({ state: 'hidden' });
    await page.waitForFunction(() => document.querySelector('#loading')?.hasAttribute('hidden') || getComputedStyle(document.querySelector('#loading')!).display === 'none', undefined, {
      timeout: 60_000,
    });
    expect(await page.textContent('#title')).toBe(tourName);
    // The accent colour reaches the page: the open scene list names the current scene in it.
    expect(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--tour-accent').trim())).toBe(AUTHORED.accent);
    if (!(await page.locator('#sceneMenuList').isVisible())) await page.click('#sceneMenuToggle');
    const current = page.locator('.scene-menu-item.active .scene-menu-name');
    await current.waitFor();
    expect(await current.evaluate((e) => getComputedStyle(e).color)).toBe(ACCENT_RGB);
    await page.screenshot({ path: screenshot });
  } finally {
    await page.close();
    await server.close();
  }
}
