// Desktop benchmarks in the real studio window (Xvfb + WebKitWebDriver), after `make build`:
// `npx tsx bench/editor-desktop-bench.ts` (BENCH_RUNS, default 3; BENCH_SMOKE=1 runs once with a 1 MB
// panorama).
//
// 1. Editor start: from asking WebKitWebDriver for a session (which starts the orivex-studio process)
//    to the workspace being interactive (the session's start-up finished). Reference: the same road
//    up to the moment the page's document exists (the window and web view are up, the editor's own
//    scripts not yet run) — the difference is the editor's own start.
// 2. Import of one 50 MB panorama through the page bridge exactly as `importFile` does it (read as
//    Base64 in the page, `save_imported_asset`, decoded and written by the host), against `cp` of the
//    same bytes on the same disk.

import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { scratchHomeEnv, startWebDriver, startXvfb, WebDriverSession } from '../e2e/editorDesktop.ts';
import { orivexBinary } from '../e2e/playerPackage.ts';
import { sized } from './benchRun.ts';

const RUNS = Number(process.env.BENCH_RUNS ?? sized(3, 1));
const MEGABYTES = sized(50, 1);
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;

async function main() {
  const home = mkdtempSync(join(tmpdir(), 'orivex-desktop-bench-'));
  mkdirSync(join(home, 'Documents'), { recursive: true });
  const xvfb = await startXvfb();
  const driver = await startWebDriver({ ...scratchHomeEnv(home), DISPLAY: xvfb.display });
  try {
    const startTimes: number[] = [];
    const documentTimes: number[] = [];
    for (let i = 0; i < RUNS; i += 1) {
      const t = performance.now();
      const session = await WebDriverSession.create(driver.url, orivexBinary(), ['--automation']);
      documentTimes.push(performance.now() - t);
      await session.waitFor(`document.documentElement.dataset.editorReady === 'true'`, 60_000);
      startTimes.push(performance.now() - t);
      if (i < RUNS - 1) {
        await session.close();
        await new Promise((r) => setTimeout(r, 500));
        continue;
      }

      // Import, in the last window.
      const size = MEGABYTES * 1024 * 1024;
      const source = join(home, `panorama-${MEGABYTES}mb.jpg`);
      const bytes = Buffer.alloc(size);
      for (let j = 0; j < size; j += 4096) bytes.writeUInt32LE((j * 2654435761) >>> 0, j);
      writeFileSync(source, bytes);
      const cpTimes: number[] = [];
      for (let j = 0; j < RUNS; j += 1) {
        const c = performance.now();
        execFileSync('cp', [source, join(home, `copy-${j}.jpg`)]);
        cpTimes.push(performance.now() - c);
      }
      const result = await session.run<{ read: number; total: number; size: number }>(
        `const projectPath = await window.orivexHost.invoke('create_project_folder', { name: 'Bench' });
         const bytes = new Uint8Array(${size});
         for (let i = 0; i < bytes.length; i += 4096) bytes[i] = i & 255;
         const file = new File([bytes], 'panorama.jpg', { type: 'image/jpeg' });
         const t0 = performance.now();
         const base64 = await new Promise((resolve) => {
           const reader = new FileReader();
           reader.onload = () => resolve(String(reader.result).slice(String(reader.result).indexOf(',') + 1));
           reader.readAsDataURL(file);
         });
         const t1 = performance.now();
         const saved = await window.orivexHost.invoke('save_imported_asset', { request: { projectPath, fileName: 'panorama.jpg', base64Contents: base64 } });
         return { read: t1 - t0, total: performance.now() - t0, size: saved.sizeBytes };`,
      );
      if (result.size !== size) throw new Error(`The host wrote ${result.size} bytes`);
      console.log(`Import of ${MEGABYTES} MB through the desktop bridge: ${ms(result.total)} (reading as Base64 in the page ${ms(result.read)}, bridge and host ${ms(result.total - result.read)})`);
      console.log(`Reference (cp of the same ${MEGABYTES} MB): median ${ms(median(cpTimes))} → ratio ${(result.total / median(cpTimes)).toFixed(1)}×`);
      await session.close();
    }
    console.log(`Editor start (process start → workspace interactive): median ${ms(median(startTimes))} of ${RUNS}`);
    console.log(`Reference (process start → window with its page document): median ${ms(median(documentTimes))}`);
  } finally {
    await driver.stop();
    await xvfb.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

await main();
