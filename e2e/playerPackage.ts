// Shared by the player end-to-end tests and the player benchmark: a fixture tour with three real
// test panoramas (and one scene whose picture is missing), the package written to a folder, the
// `orivex-studio serve` process and a headless Chromium with software WebGL.

import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium, type BrowserContext } from 'playwright-core';
import { createTourDocument, type Hotspot, type TourDocument, type TourScene } from '../document/index.ts';
import { createStandaloneTourPlayer, type StandalonePlayerOptions } from '../player/generator/index.ts';
import { jpegDataUrl, makeEquirectJpeg } from './playerPictures.ts';
import { CHROMIUM_FLAGS, CHROMIUM_PATH } from './chromium.ts';

export const ROOT = resolve(import.meta.dirname, '..');

export interface FixtureScene {
  id: string;
  letter: string;
  name: string;
  file: string;
}

export const FIXTURE_SCENES: readonly FixtureScene[] = [
  { id: 'scene-lobby', letter: 'A', name: 'Lobby', file: 'lobby.jpg' },
  { id: 'scene-hall', letter: 'B', name: 'Hall', file: 'hall.jpg' },
  { id: 'scene-garden', letter: 'C', name: 'Garden', file: 'garden.jpg' },
  { id: 'scene-broken', letter: 'D', name: 'Broken', file: 'missing.jpg' },
];

/** The fixture tour: Lobby links to Hall (east, with a target view) and to Garden (west, fade). */
export function fixtureTour(): TourDocument {
  const tour = createTourDocument('Fixture <Tour> & "Friends"');
  tour.areas = [
    { id: 'area-inside', name: 'Inside' },
    { id: 'area-outside', name: 'Outside' },
  ];
  tour.assets = FIXTURE_SCENES.map((scene) => ({
    id: `asset-panorama-${scene.letter}`,
    name: scene.file,
    kind: 'panorama' as const,
    relativePath: `assets/${scene.file}`,
    mimeType: 'image/jpeg',
  }));
  const hotspots: Record<string, Hotspot[]> = {
    'scene-lobby': [
      {
        id: 'hotspot-to-hall',
        type: 'navigation',
        label: 'To the hall',
        position: { yaw: 90, pitch: -10 },
        targetSceneId: 'scene-hall',
        targetView: { yaw: 180, pitch: 10, fov: 70 },
        transitionEffect: 'none',
      },
      {
        id: 'hotspot-to-garden',
        type: 'navigation',
        label: 'To the garden',
        position: { yaw: -90, pitch: -10 },
        targetSceneId: 'scene-garden',
        transitionEffect: 'fade',
        transitionSpeedMs: 400,
      },
      {
        id: 'hotspot-info',
        type: 'info',
        label: 'Reception',
        position: { yaw: 30, pitch: 15 },
        title: 'Reception desk',
        description: 'Open every day from 8 to 18.',
        pulse: true,
      },
      {
        id: 'hotspot-wall-text',
        type: 'text',
        label: 'Welcome',
        text: 'Welcome',
        subtitle: 'Lobby',
        position: { yaw: -30, pitch: 20 },
      },
    ],
    'scene-hall': [
      {
        id: 'hotspot-back',
        type: 'navigation',
        label: 'Back to the lobby',
        position: { yaw: 0, pitch: -15 },
        targetSceneId: 'scene-lobby',
        transitionEffect: 'crossfade',
      },
    ],
    'scene-garden': [],
    'scene-broken': [],
  };
  tour.scenes = FIXTURE_SCENES.map(
    (scene): TourScene => ({
      id: scene.id,
      name: scene.name,
      areaId: scene.letter === 'C' ? 'area-outside' : 'area-inside',
      panoramaAssetId: `asset-panorama-${scene.letter}`,
      initialView: { yaw: 0, pitch: 0, fov: 75 },
      hotspots: hotspots[scene.id] ?? [],
    }),
  );
  tour.settings = { startSceneId: 'scene-lobby' };
  return tour;
}

export interface WrittenPackage {
  dir: string;
  tour: TourDocument;
}

/** Writes index.html and the pictures into a fresh folder. */
export function writeFixturePackage(
  options: { width?: number; tour?: TourDocument; generator?: StandalonePlayerOptions; thumbnails?: boolean } = {},
): WrittenPackage {
  const width = options.width ?? 2048;
  const dir = mkdtempSync(join(tmpdir(), 'orivex-player-'));
  mkdirSync(join(dir, 'assets'));
  const thumbnails: Record<string, string> = {};
  for (const scene of FIXTURE_SCENES) {
    if (scene.file === 'missing.jpg') continue;
    writeFileSync(join(dir, 'assets', scene.file), makeEquirectJpeg(scene.letter, width, width / 2));
    if (options.thumbnails !== false) thumbnails[scene.id] = jpegDataUrl(makeEquirectJpeg(scene.letter, 320, 160, 70));
  }
  const tour = options.tour ?? fixtureTour();
  const html = createStandaloneTourPlayer(tour, { sceneThumbnails: thumbnails, ...options.generator });
  writeFileSync(join(dir, 'index.html'), html);
  return { dir, tour };
}

/** A tiny silent WAV (0.1 s, 8 kHz mono): enough for the music element to play. */
export function silentWav(): Buffer {
  const wav = Buffer.alloc(44 + 1600);
  wav.write('RIFF', 0);
  wav.writeUInt32LE(36 + 1600, 4);
  wav.write('WAVEfmt ', 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(8000, 24);
  wav.writeUInt32LE(16000, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write('data', 36);
  wav.writeUInt32LE(1600, 40);
  return wav;
}

export function removeFolder(dir: string): void {
  rmSync(dir, { recursive: true, force: true });
}

export function orivexBinary(): string {
  return process.env.ORIVEX_BINARY ?? join(ROOT, 'build', 'orivex-studio');
}

export interface RunningServer {
  url: string;
  stop: () => Promise<void>;
}

/** Starts `orivex-studio serve DIR` and reads the address from its first output line. */
export async function serveFolder(dir: string): Promise<RunningServer> {
  const binary = orivexBinary();
  if (!existsSync(binary)) throw new Error(`The orivex-studio executable is missing at ${binary}`);
  const child: ChildProcess = spawn(binary, ['serve', dir], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr?.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
  const url = await new Promise<string>((resolveUrl, reject) => {
    const lines = createInterface({ input: child.stdout! });
    const timer = setTimeout(() => reject(new Error(`orivex-studio serve printed no address. ${stderr}`)), 15_000);
    lines.once('line', (line) => {
      clearTimeout(timer);
      resolveUrl(line.trim());
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`orivex-studio serve ended with ${code}. ${stderr}`));
    });
  });
  if (!/^http:\/\/127\.0\.0\.1:\d+\/$/.test(url)) throw new Error(`Unexpected address from orivex-studio serve: ${url}`);
  return {
    url,
    stop: () =>
      new Promise<void>((done) => {
        if (child.exitCode !== null) return done();
        child.once('exit', () => done());
        child.kill('SIGTERM');
      }),
  };
}

export interface Browser {
  context: BrowserContext;
  close: () => Promise<void>;
}

/** Headless Debian Chromium with software WebGL and a fresh profile. */
export async function launchChromium(
  viewport = { width: 1280, height: 720 },
  extraArgs: string[] = [],
  device: { hasTouch?: boolean; isMobile?: boolean } = {},
): Promise<Browser> {
  const profile = mkdtempSync(join(tmpdir(), 'orivex-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: [...CHROMIUM_FLAGS, ...extraArgs],
    viewport,
    ...device,
  });
  return {
    context,
    close: async () => {
      await context.close();
      removeFolder(profile);
    },
  };
}
