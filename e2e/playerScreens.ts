// Screenshot helpers for the player end-to-end tests: saving, and reading which landmark colour
// dominates a region of a screenshot.

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import jpeg from 'jpeg-js';
import type { Page } from 'playwright-core';
import { LANDMARK_COLOURS } from './playerPictures.ts';
import { ROOT } from './playerPackage.ts';

export const SCREENSHOT_DIR = join(ROOT, 'e2e', 'screenshots');

export async function saveScreenshot(page: Page, name: string): Promise<void> {
  mkdirSync(SCREENSHOT_DIR, { recursive: true });
  writeFileSync(join(SCREENSHOT_DIR, `${name}.png`), await page.screenshot());
}

export type Landmark = keyof typeof LANDMARK_COLOURS | 'other';

/** The red, green and blue of one viewport pixel (from a full-quality JPEG screenshot of it). */
export async function pixelAt(page: Page, x: number, y: number): Promise<[number, number, number]> {
  const clip = { x: Math.round(x), y: Math.round(y), width: 1, height: 1 };
  const shot = jpeg.decode(await page.screenshot({ type: 'jpeg', quality: 100, clip }), { useTArray: true });
  return [shot.data[0]!, shot.data[1]!, shot.data[2]!];
}

/** Counts the pixels of each landmark colour in a square around (x, y) of the viewport. */
export async function landmarkCounts(page: Page, x: number, y: number, radius = 40): Promise<Record<Landmark, number>> {
  const shot = jpeg.decode(await page.screenshot({ type: 'jpeg', quality: 95 }), { useTArray: true });
  const counts: Record<Landmark, number> = { north: 0, east: 0, south: 0, west: 0, other: 0 };
  for (let py = Math.max(0, y - radius); py < Math.min(shot.height, y + radius); py++) {
    for (let px = Math.max(0, x - radius); px < Math.min(shot.width, x + radius); px++) {
      const i = (py * shot.width + px) * 4;
      const rgb = [shot.data[i]!, shot.data[i + 1]!, shot.data[i + 2]!];
      let best: Landmark = 'other';
      for (const [name, colour] of Object.entries(LANDMARK_COLOURS) as Array<[Landmark, readonly number[]]>) {
        const distance = Math.hypot(rgb[0]! - colour[0]!, rgb[1]! - colour[1]!, rgb[2]! - colour[2]!);
        if (distance < 60) best = name;
      }
      counts[best] += 1;
    }
  }
  return counts;
}

/** The landmark colour that covers most of the region, or 'other' when none covers a quarter of it. */
export async function dominantLandmark(page: Page, x: number, y: number, radius = 40): Promise<Landmark> {
  const counts = await landmarkCounts(page, x, y, radius);
  const total = Object.values(counts).reduce((a, b) => a + b, 0);
  const [name, count] = (Object.entries(counts) as Array<[Landmark, number]>)
    .filter(([key]) => key !== 'other')
    .sort((a, b) => b[1] - a[1])[0]!;
  return count > total / 4 ? name : 'other';
}
