// VR benchmark, in one headless Chromium run (software WebGL): frame time of the simulated stereo view
// (both eyes drawn, gaze ray, hotspot motion) against the flat view of the same scene with 20 hotspots
// (markers, floor rings and arrows, highlights); goal ≤ 2.2×.
// Run: npx tsx bench/playerStereo.ts [seconds per measurement] [rounds]   (serves with orivex-studio serve; ORIVEX_BINARY)
// BENCH_SMOKE=1: one round of short measurements after a short settling.

import type { Page } from 'playwright-core';
import type { Hotspot } from '../document/index.ts';
import { fixtureTour, launchChromium, removeFolder, serveFolder, writeFixturePackage } from '../e2e/playerPackage.ts';
import { sized, median } from './benchRun.ts';

const SECONDS = Number(process.argv[2] ?? sized(3, 0.3));
const ROUNDS = Number(process.argv[3] ?? sized(4, 1));
/** The wait for shaders, textures and the first frames, and the frames after each switch of view. */
const SETTLE_SECONDS = sized({ load: 1.5, warmUp: 2, switched: 0.5 }, { load: 0.2, warmUp: 0.2, switched: 0.1 });

const VIEWPORT = { width: 1280, height: 720 };

function twentyHotspots(): Hotspot[] {
  return Array.from({ length: 20 }, (_, i): Hotspot => {
    const yaw = -60 + i * 6;
    const base = { id: `h${i}`, label: `Spot ${i}`, position: { yaw, pitch: i % 2 ? -12 : 8 } };
    switch (i % 4) {
      case 0:
        return { ...base, type: 'info', description: 'x', pulse: true } as Hotspot;
      case 1:
        return { ...base, type: 'navigation', targetSceneId: 'scene-hall', navigationStyle: 'arrow', position: { yaw, pitch: -25 } } as Hotspot;
      case 2:
        return { ...base, type: 'navigation', targetSceneId: 'scene-hall', navigationStyle: 'move', position: { yaw, pitch: -30 } } as Hotspot;
      default:
        return {
          ...base,
          type: 'info',
          description: 'x',
          polygon: [{ yaw: yaw - 2, pitch: 14 }, { yaw: yaw + 2, pitch: 14 }, { yaw: yaw + 2, pitch: 20 }, { yaw: yaw - 2, pitch: 20 }],
        } as Hotspot;
    }
  });
}

/** Mean time between animation frames over some seconds (a string, so the bundler adds nothing). */
async function frameMs(page: Page, seconds: number): Promise<number> {
  return page.evaluate(`new Promise((done) => {
    let frames = 0;
    let start = 0;
    const step = (now) => {
      if (!start) start = now;
      else frames += 1;
      if (now - start < ${seconds * 1000}) requestAnimationFrame(step);
      else done((now - start) / Math.max(1, frames));
    };
    requestAnimationFrame(step);
  })`) as Promise<number>;
}

async function open(url: string, browser: Awaited<ReturnType<typeof launchChromium>>): Promise<Page> {
  const page = await browser.context.newPage();
  await page.addInitScript(() => window.localStorage.setItem('vrTourLookHintSeen', '1'));
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('loading')?.hidden === true, undefined, { timeout: 60_000 });
  await page.waitForTimeout(SETTLE_SECONDS.load * 1000);
  return page;
}

async function main(): Promise<void> {
  const tour = fixtureTour();
  tour.scenes[0]!.hotspots = twentyHotspots();
  tour.scenes[1]!.hotspots = [];
  const written = writeFixturePackage({ width: 2048, tour });
  const server = await serveFolder(written.dir);
  const browser = await launchChromium(VIEWPORT);
  try {
    const page = await open(server.url, browser);
    const toggle = () => page.evaluate(`document.getElementById('enterVr').click()`);
    await frameMs(page, SETTLE_SECONDS.warmUp); // warm-up: shaders and textures
    // Flat and stereo alternate in rounds, so a busy machine weighs on both alike.
    const flat: number[] = [];
    const stereo: number[] = [];
    for (let round = 0; round < ROUNDS; round++) {
      flat.push(await frameMs(page, SECONDS));
      await toggle();
      await page.waitForFunction(() => document.getElementById('tour')?.classList.contains('vr-active'));
      await frameMs(page, SETTLE_SECONDS.switched);
      stereo.push(await frameMs(page, SECONDS));
      await toggle();
      await page.waitForFunction(() => !document.getElementById('tour')?.classList.contains('vr-active'));
      await frameMs(page, SETTLE_SECONDS.switched);
    }
    await page.close();
    const flatMs = median(flat);
    const stereoMs = median(stereo);
    console.log(
      JSON.stringify(
        {
          rounds: ROUNDS,
          flatMsPerFrame20Hotspots: Number(flatMs.toFixed(1)),
          stereoMsPerFrame20Hotspots: Number(stereoMs.toFixed(1)),
          stereoOverFlat: Number((stereoMs / flatMs).toFixed(2)),
          eachRound: flat.map((f, i) => Number((stereo[i]! / f).toFixed(2))),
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
