// Maps benchmark, in one headless Chromium run (software WebGL): frames per second while the view turns
// (a key press every frame) in a tour with a floor plan, its corner map with the view cone and
// background music playing, against the same tour without them; goal: with ≥ 0.95 × without.
// The two pages take turns in many short slices, so that a machine whose load changes weighs on both
// alike; each side's rate is its frames over its time in all slices.
// Run: npx tsx bench/playerMaps.ts [seconds per slice] [rounds]   (serves with orivex-studio serve; ORIVEX_BINARY)
// BENCH_SMOKE=1: two rounds of short slices after a short settling.

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import type { TourDocument } from '../document/index.ts';
import { createStandaloneTourPlayer } from '../player/generator/index.ts';
import { fixtureTour, launchChromium, removeFolder, serveFolder, silentWav, writeFixturePackage } from '../e2e/playerPackage.ts';
import { makeFloorPlanJpeg } from '../e2e/playerPictures.ts';
import { sized, median } from './benchRun.ts';

const SECONDS = Number(process.argv[2] ?? sized(1, 0.3));
const ROUNDS = Number(process.argv[3] ?? sized(16, 2));
const SETTLE_SECONDS = sized(1.5, 0.2);
const VIEWPORT = { width: 1280, height: 720 };

/** The fixture tour with a floor plan pinning every scene, the corner map on, and music. */
function mappedTour(): TourDocument {
  const tour = fixtureTour();
  tour.assets.push(
    { id: 'asset-plan', name: 'plan.jpg', kind: 'image', relativePath: 'assets/plan.jpg', mimeType: 'image/jpeg' },
    { id: 'asset-music', name: 'music.wav', kind: 'audio', relativePath: 'assets/music.wav', mimeType: 'audio/wav' },
  );
  tour.floorplans = [
    {
      id: 'floorplan-ground',
      name: 'Ground',
      assetId: 'asset-plan',
      north: 20,
      markers: tour.scenes.map((scene, index) => ({ id: `m${index}`, label: scene.name, sceneId: scene.id, x: 0.2 + index * 0.2, y: 0.5, heading: 45 })),
    },
  ];
  tour.viewer = { ...tour.viewer, floorplanMinimap: true, mapLayout: 'dialog', backgroundAudioAssetId: 'asset-music' };
  return tour;
}

interface Slice {
  frames: number;
  ms: number;
}

/** Frames drawn over some seconds, the view turned right by a key press every frame (a string, so the bundler adds nothing). */
async function turningSlice(page: Page, seconds: number): Promise<Slice> {
  return page.evaluate(`new Promise((done) => {
    let frames = 0;
    let start = 0;
    const step = (now) => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight' }));
      if (!start) start = now;
      else frames += 1;
      if (now - start < ${seconds * 1000}) requestAnimationFrame(step);
      else done({ frames, ms: now - start });
    };
    requestAnimationFrame(step);
  })`) as Promise<Slice>;
}

const fps = (slices: Slice[]) => (slices.reduce((sum, slice) => sum + slice.frames, 0) * 1000) / slices.reduce((sum, slice) => sum + slice.ms, 0);

async function open(url: string, browser: Awaited<ReturnType<typeof launchChromium>>): Promise<Page> {
  const page = await browser.context.newPage();
  await page.addInitScript(() => window.localStorage.setItem('vrTourLookHintSeen', '1'));
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('loading')?.hidden === true, undefined, { timeout: 60_000 });
  // The first press starts the music (where there is music).
  await page.mouse.click(640, 400);
  await page.waitForTimeout(SETTLE_SECONDS * 1000);
  return page;
}

async function main(): Promise<void> {
  const written = writeFixturePackage({ width: 2048 });
  writeFileSync(join(written.dir, 'assets', 'plan.jpg'), makeFloorPlanJpeg(800, 560));
  writeFileSync(join(written.dir, 'assets', 'music.wav'), silentWav());
  writeFileSync(join(written.dir, 'mapped.html'), createStandaloneTourPlayer(mappedTour()));
  const server = await serveFolder(written.dir);
  const browser = await launchChromium(VIEWPORT, ['--autoplay-policy=no-user-gesture-required']);
  try {
    const plain = await open(server.url, browser);
    const mapped = await open(`${server.url}mapped.html`, browser);
    const shown = await mapped.evaluate(() => ({
      minimap: document.querySelector<HTMLElement>('.floor-minimap')?.hidden === false,
      radar: Boolean(document.querySelector('.floor-minimap .floor-plan-radar')),
      music: (document.getElementById('backgroundAudio') as HTMLAudioElement | null)?.paused === false,
    }));
    if (!shown.minimap || !shown.radar || !shown.music) throw new Error(`The mapped tour is not as measured: ${JSON.stringify(shown)}`);
    const musicPlays = () => mapped.evaluate(() => (document.getElementById('backgroundAudio') as HTMLAudioElement).paused === false);
    const without: Slice[] = [];
    const withMaps: Slice[] = [];
    let musicStopped = 0;
    const measure = async (page: Page, into: Slice[]) => {
      await page.bringToFront();
      into.push(await turningSlice(page, SECONDS));
    };
    // Which page goes first changes every round.
    for (let round = 0; round < ROUNDS; round++) {
      if (round % 2 === 0) await measure(plain, without);
      await measure(mapped, withMaps);
      if (!(await musicPlays())) musicStopped += 1;
      if (round % 2 === 1) await measure(plain, without);
    }
    const withoutFps = fps(without);
    const withFps = fps(withMaps);
    console.log(
      JSON.stringify(
        {
          rounds: ROUNDS,
          fpsTurningWithout: Number(withoutFps.toFixed(1)),
          fpsTurningWithMapAndMusic: Number(withFps.toFixed(1)),
          withOverWithout: Number((withFps / withoutFps).toFixed(3)),
          goal: '>= 0.95',
          medianRoundRatio: Number(median(withMaps.map((slice, i) => fps([slice]) / fps([without[i]!]))).toFixed(3)),
          slicesWithoutMusic: musicStopped,
          load: (await import('node:os')).loadavg()[0],
        },
        null,
        2,
      ),
    );
  } finally {
    await browser.close();
    await server.stop();
    removeFolder(written.dir);
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
