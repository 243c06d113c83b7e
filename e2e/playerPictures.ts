// Test panoramas with landmarks that show the direction on a screenshot: a coloured block with a
// letter at each cardinal yaw (N red at yaw 0, E green at 90, S blue at 180, W yellow at −90), the
// scene's letter above north, a grid every 30°, and a per-scene background tint. Encoded with jpeg-js,
// so no canvas or browser is needed. Pixel placement follows the tour's equirectangular rule.

import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import jpeg from 'jpeg-js';

type Rgb = readonly [number, number, number];

const GLYPHS: Record<string, string[]> = {
  A: ['01110', '10001', '10001', '11111', '10001', '10001', '10001'],
  B: ['11110', '10001', '10001', '11110', '10001', '10001', '11110'],
  C: ['01111', '10000', '10000', '10000', '10000', '10000', '01111'],
  D: ['11110', '10001', '10001', '10001', '10001', '10001', '11110'],
  N: ['10001', '11001', '10101', '10011', '10001', '10001', '10001'],
  E: ['11111', '10000', '10000', '11110', '10000', '10000', '11111'],
  S: ['01111', '10000', '10000', '01110', '00001', '00001', '11110'],
  W: ['10001', '10001', '10001', '10101', '10101', '11011', '10001'],
};

export const LANDMARK_COLOURS: Readonly<Record<'north' | 'east' | 'south' | 'west', Rgb>> = {
  north: [220, 38, 38],
  east: [22, 163, 74],
  south: [37, 99, 235],
  west: [234, 179, 8],
};

export const SCENE_TINTS: Readonly<Record<string, Rgb>> = {
  A: [70, 80, 96],
  B: [96, 72, 60],
  C: [60, 90, 70],
  D: [80, 60, 96],
};

function yawDelta(from: number, to: number): number {
  return ((((to - from) % 360) + 540) % 360) - 180;
}

function glyphHit(letter: string, centreYaw: number, centrePitch: number, cellDeg: number, yaw: number, pitch: number): boolean {
  const glyph = GLYPHS[letter];
  if (!glyph) return false;
  const col = Math.floor(yawDelta(centreYaw, yaw) / cellDeg + 2.5);
  const row = Math.floor((centrePitch - pitch) / cellDeg + 3.5);
  return row >= 0 && row < 7 && col >= 0 && col < 5 && glyph[row]![col] === '1';
}

const CARDINALS: ReadonlyArray<readonly [number, Rgb, string]> = [
  [0, LANDMARK_COLOURS.north, 'N'],
  [90, LANDMARK_COLOURS.east, 'E'],
  [180, LANDMARK_COLOURS.south, 'S'],
  [-90, LANDMARK_COLOURS.west, 'W'],
];

/** The colour of the test panorama of a scene at a direction (degrees). */
export function pictureColourAt(sceneLetter: string, yaw: number, pitch: number): Rgb {
  for (const [centre, colour, letter] of CARDINALS) {
    const dy = Math.abs(yawDelta(centre, yaw));
    if (dy <= 12 && Math.abs(pitch) <= 12) {
      return glyphHit(letter, centre, 0, 2.6, yaw, pitch) ? [255, 255, 255] : colour;
    }
  }
  if (glyphHit(sceneLetter, 0, 38, 3.2, yaw, pitch)) return [255, 255, 255];
  const tint = SCENE_TINTS[sceneLetter] ?? [80, 80, 80];
  const gridYaw = Math.abs(yawDelta(Math.round(yaw / 30) * 30, yaw)) < 0.35;
  const gridPitch = Math.abs(pitch - Math.round(pitch / 30) * 30) < 0.35;
  if (gridYaw || gridPitch) return [20, 24, 28];
  const shade = 0.75 + 0.25 * ((pitch + 90) / 180);
  return [Math.round(tint[0] * shade), Math.round(tint[1] * shade), Math.round(tint[2] * shade)];
}

/**
 * Pictures drawn once per machine and kept: encoding a large one in JavaScript takes seconds, and many
 * test files (in parallel lanes) ask for the same ones. The folder is named by this file's text, so a
 * change to the drawing draws them anew; a picture is written under a private name and then renamed,
 * so a reader in another process never sees half of it.
 */
const PICTURE_CACHE = join(tmpdir(), `orivex-test-pictures-${createHash('sha256').update(readFileSync(import.meta.filename)).digest('hex').slice(0, 16)}`);

/** An equirectangular JPEG of the scene's landmarks. */
export function makeEquirectJpeg(sceneLetter: string, width: number, height: number, quality = 85): Buffer {
  const cached = join(PICTURE_CACHE, `${sceneLetter}-${width}x${height}-q${quality}.jpg`);
  try {
    return readFileSync(cached);
  } catch {
    // Not drawn yet on this machine.
  }
  const bytes = drawEquirectJpeg(sceneLetter, width, height, quality);
  mkdirSync(PICTURE_CACHE, { recursive: true });
  const partial = `${cached}.${process.pid}.partial`;
  writeFileSync(partial, bytes);
  renameSync(partial, cached);
  return bytes;
}

function drawEquirectJpeg(sceneLetter: string, width: number, height: number, quality: number): Buffer {
  const data = Buffer.alloc(width * height * 4);
  for (let py = 0; py < height; py++) {
    const pitch = 90 - ((py + 0.5) / height) * 180;
    for (let px = 0; px < width; px++) {
      const yaw = ((px + 0.5) / width) * 360 + 90;
      const [r, g, b] = pictureColourAt(sceneLetter, yaw, pitch);
      const i = (py * width + px) * 4;
      data[i] = r;
      data[i + 1] = g;
      data[i + 2] = b;
      data[i + 3] = 255;
    }
  }
  return jpeg.encode({ data, width, height }, quality).data;
}

/** A JPEG as a data URL (for thumbnails). */
export function jpegDataUrl(bytes: Buffer): string {
  return `data:image/jpeg;base64,${bytes.toString('base64')}`;
}

/** A floor plan picture: a pale floor with dark outer walls and one inner wall with a door gap. */
export function makeFloorPlanJpeg(width: number, height: number): Buffer {
  const data = Buffer.alloc(width * height * 4);
  const wall = Math.max(3, Math.round(width / 80));
  for (let py = 0; py < height; py++) {
    for (let px = 0; px < width; px++) {
      const outer = px < wall || py < wall || px >= width - wall || py >= height - wall;
      const inner = Math.abs(px - width / 2) < wall / 2 && (py < height * 0.35 || py > height * 0.55);
      const shade = outer || inner ? 40 : 236;
      const i = (py * width + px) * 4;
      data[i] = shade;
      data[i + 1] = shade;
      data[i + 2] = shade + (outer || inner ? 8 : 4);
      data[i + 3] = 255;
    }
  }
  return jpeg.encode({ data, width, height }, 85).data;
}
