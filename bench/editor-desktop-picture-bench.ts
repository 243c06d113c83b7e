// The export's picture work in the real studio window (Xvfb + WebKitWebDriver), with the picture
// worker and on the page: `npx tsx bench/editor-desktop-picture-bench.ts` after the native and web
// builds.
//
// Two 8192 × 4096 JPEGs stored in the project (a smooth 1.5 MB one and a grainy one of tens of MB, as a
// camera's) are judged (decoded from the host's file URL), then their panorama copies and a scene
// thumbnail are made, the worker on and then off. For each step: its time and the longest gap between
// the page's animation frames while it ran (and when in the step that gap ended); and whether both
// ways made the same bytes (the run fails when not). BENCH_RUNS sets the runs (default 1);
// BENCH_SMOKE=1 uses 2048 × 1024 pictures.

import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { scratchHomeEnv, startWebDriver, startXvfb, WebDriverSession } from '../e2e/editorDesktop.ts';
import { orivexBinary } from '../e2e/playerPackage.ts';
import { makeEquirectJpeg } from '../e2e/playerPictures.ts';
import { grainyJpeg } from './benchPictures.ts';
import { sized } from './benchRun.ts';

const RUNS = Number(process.env.BENCH_RUNS ?? 1);
const { width, height } = sized({ width: 8192, height: 4096 }, { width: 2048, height: 1024 });
const ms = (value: number) => `${value.toFixed(0)} ms`;

/** Runs the steps in the page with the worker on or off; answers time and longest frame gap per step. */
const STEPS_IN_PAGE = `
  const [url, bytes, workerOn] = arguments;
  const work = window.__orivexPictureWork;
  work.usePictureWorker(workerOn);
  const doc = window.__orivexEditor.getState().document;
  const asset = { id: 'asset-bench', name: 'hall.jpg', kind: 'panorama', relativePath: 'assets/hall.jpg', mimeType: 'image/jpeg', sizeBytes: bytes, objectUrl: url };
  const tour = { ...doc, assets: [asset], scenes: [{ id: 'scene-bench', name: 'Bench', panoramaAssetId: 'asset-bench', initialView: { yaw: 30, pitch: 5, fov: 75 }, hotspots: [] }] };
  // The worker's first-use check is made before timing.
  await work.workerDrawsExactly();
  const timed = async (step) => {
    let longestGap = 0, gapEnded = 0, last = performance.now(), running = true;
    const frame = (now) => { if (now - last > longestGap) { longestGap = now - last; gapEnded = now; } last = now; if (running) requestAnimationFrame(frame); };
    await new Promise((r) => requestAnimationFrame((now) => { last = now; requestAnimationFrame(frame); r(); }));
    const t = performance.now();
    const answer = await step();
    const time = performance.now() - t;
    // The frame after the step closes the gap that a step ending in page work left open.
    await new Promise((r) => requestAnimationFrame(r));
    running = false;
    return { time, longestGap, gapEnded: gapEnded - t, answer };
  };
  const decode = await timed(() => work.decodePicture(url));
  const variants = await timed(() => work.makePanoramaVariants(tour));
  const thumbnail = await timed(() => work.makeSceneThumbnails(tour));
  work.usePictureWorker(true);
  const made = [...variants.answer.document.assets.map((a) => a.dataUrl || ''), ...Object.values(thumbnail.answer)];
  return {
    size: decode.answer,
    steps: {
      decode: { time: decode.time, longestGap: decode.longestGap, gapEnded: decode.gapEnded },
      variants: { time: variants.time, longestGap: variants.longestGap, gapEnded: variants.gapEnded },
      thumbnail: { time: thumbnail.time, longestGap: thumbnail.longestGap, gapEnded: thumbnail.gapEnded },
    },
    made,
    workerDrawsExactly: await work.workerDrawsExactly(),
  };
`;

interface Steps {
  size: { width: number; height: number };
  steps: Record<string, { time: number; longestGap: number; gapEnded: number }>;
  made: string[];
  workerDrawsExactly: boolean;
}

async function main() {
  const home = mkdtempSync(join(tmpdir(), 'orivex-picture-bench-'));
  mkdirSync(join(home, 'Documents'), { recursive: true });
  const xvfb = await startXvfb();
  const driver = await startWebDriver({ ...scratchHomeEnv(home), DISPLAY: xvfb.display });
  try {
    const session = await WebDriverSession.create(driver.url, orivexBinary(), ['--automation']);
    await session.waitFor(`document.documentElement.dataset.editorReady === 'true'`, 60_000);
    const projectFile = await session.execute<string>(`return await window.__orivexEditor.files.ensureProjectFolder();`);
    const assets = join(dirname(projectFile), 'assets');
    mkdirSync(assets, { recursive: true });
    const pictures: Array<[string, Buffer]> = [
      ['smooth', makeEquirectJpeg('A', width, height, 95)],
      ['grainy', grainyJpeg(width, height, 97)],
    ];
    for (const [kind, picture] of pictures) {
      const panorama = join(assets, `${kind}.jpg`);
      writeFileSync(panorama, picture);
      const bytes = statSync(panorama).size;
      const url = await session.execute<string>(`return window.orivexHost.convertFileSrc(arguments[0]);`, [panorama]);
      console.log(`\n${kind} ${width} × ${height} JPEG, ${(bytes / 1e6).toFixed(1)} MB, stored in the project`);
      for (let run = 0; run < RUNS; run += 1) {
        const made: Record<string, string[]> = {};
        for (const workerOn of [true, false]) {
          const result = await session.run<Steps>(STEPS_IN_PAGE, [url, bytes, workerOn]);
          made[String(workerOn)] = result.made;
          const way = workerOn ? `picture worker (draws exactly: ${result.workerDrawsExactly})` : 'page';
          const steps = Object.entries(result.steps).map(
            ([step, { time, longestGap, gapEnded }]) => `${step} ${ms(time)} (longest frame gap ${ms(longestGap)}, ending ${ms(gapEnded)} in)`,
          );
          console.log(`${way}: ${steps.join(', ')}`);
        }
        const same = made.true.length === made.false.length && made.true.every((dataUrl, i) => dataUrl === made.false[i]);
        console.log(`  same JPEG bytes both ways: ${same} (${made.true.length} JPEGs, ${made.true.map((u) => `${Math.round((u.length * 0.75) / 1024)} KiB`).join(', ')})`);
        // The worker draws only where it makes the page's bytes, so a difference is a fault.
        if (!same) {
          console.error(`The picture worker and the page made different JPEG bytes for the ${kind} picture`);
          process.exitCode = 1;
        }
      }
    }
    await session.close();
  } finally {
    await driver.stop();
    await xvfb.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
