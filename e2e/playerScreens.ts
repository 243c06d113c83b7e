// Screenshot helpers for the player end-to-end tests: saving, where a direction lands on the screen,
// and reading which colours cover a region of a screenshot.

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import jpeg from 'jpeg-js';
import type { Page } from 'playwright-core';
import { sphericalPosition } from '../document/index.ts';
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

export interface View {
  yaw: number;
  pitch: number;
  fov: number;
}

/**
 * Where a direction at `radius` lands in a viewport for a view (the camera stands at z = 0.1, as in the
 * player): markers stand at 4.5, highlights at 7.6.
 */
export function projectDirection(yaw: number, pitch: number, view: View, viewport: { width: number; height: number }, radius = 4.5) {
  const p = sphericalPosition(yaw, pitch, radius);
  const toRad = Math.PI / 180;
  const d = sphericalPosition(view.yaw, view.pitch, 1);
  const right = { x: Math.cos(view.yaw * toRad), y: 0, z: Math.sin(view.yaw * toRad) };
  const up = { x: right.y * d.z - right.z * d.y, y: right.z * d.x - right.x * d.z, z: right.x * d.y - right.y * d.x };
  const rel = { x: p.x, y: p.y, z: p.z - 0.1 };
  const dot = (a: typeof rel, b: typeof rel) => a.x * b.x + a.y * b.y + a.z * b.z;
  const depth = dot(rel, d);
  const t = Math.tan((view.fov / 2) * toRad);
  const aspect = viewport.width / viewport.height;
  const x = dot(rel, right) / depth / (t * aspect);
  const y = dot(rel, up) / depth / t;
  return { left: ((x + 1) / 2) * viewport.width, top: ((1 - y) / 2) * viewport.height };
}

type Rgb = readonly [number, number, number];

/** A colour test: within `tolerance` of a colour. */
export const near =
  (colour: readonly number[], tolerance = 60) =>
  ([r, g, b]: Rgb): boolean =>
    Math.hypot(r - colour[0]!, g - colour[1]!, b - colour[2]!) < tolerance;

/** A colour test: an orange of any strength (red over green over blue, clearly), as amber is over a dark picture. */
export const orangeish = ([r, g, b]: Rgb): boolean => r - b > 60 && g - b > 30 && r > g;

/** Counts the pixels within `radius` of (x, y) of a decoded screenshot that pass a colour test. */
export function colourCount(
  shot: { width: number; height: number; data: Uint8Array },
  x: number,
  y: number,
  radius: number,
  matches: (rgb: Rgb) => boolean,
): number {
  let count = 0;
  for (let py = Math.max(0, Math.round(y - radius)); py < Math.min(shot.height, Math.round(y + radius)); py++) {
    for (let px = Math.max(0, Math.round(x - radius)); px < Math.min(shot.width, Math.round(x + radius)); px++) {
      const i = (py * shot.width + px) * 4;
      if (matches([shot.data[i]!, shot.data[i + 1]!, shot.data[i + 2]!])) count += 1;
    }
  }
  return count;
}
