// Editor benchmarks, run with `npx tsx bench/editor-bench.ts` after `npm run build`.
// BENCH_PARTS=start runs the start benchmark only; EDITOR_DIST points it at another build of the editor
// (to compare two builds in one run of the machine); BENCH_SMOKE=1 runs once with a 1 MB panorama.
//
// 1. Start: from opening a page to the workspace being interactive (the session's start-up finished),
//    against the same browser opening a blank page from the same server — the difference is what the
//    editor itself costs (script download, parse, first render, sample tour, start-up).
// 2. Import: one 50 MB panorama read as Base64 in the page (as `importFile` does) and handed to a
//    stand-in bridge (a Playwright binding over the DevTools protocol) whose `save_imported_asset`
//    decodes and writes the file, against `cp` of the same bytes — the floor for moving 50 MB on this
//    disk. The split shows the page's Base64 reading separately; the carrying cost here is the
//    DevTools protocol's, not the studio's (bench/editor-desktop-bench.ts measures the real bridge).

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { editorDist, launchChromium, serveFolder } from '../e2e/editorSupport.ts';
import { sized } from './benchRun.ts';

const RUNS = Number(process.env.BENCH_RUNS ?? sized(5, 1));
const MEGABYTES = sized(50, 1);
const PARTS = process.env.BENCH_PARTS ?? 'start,import';
const DIST = process.env.EDITOR_DIST ?? editorDist;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;

async function main() {
  const work = mkdtempSync(join(tmpdir(), 'orivex-bench-'));
  const server = await serveFolder(DIST);
  const browser = await launchChromium();
  try {
    // --- Start -------------------------------------------------------------------------------
    writeFileSync(join(DIST, 'bench-blank.html'), '<!doctype html><title>blank</title><p>blank</p>');
    const editorTimes: number[] = [];
    const blankTimes: number[] = [];
    const readyTimes: number[] = [];
    const paintTimes: number[] = [];
    for (let i = 0; i < RUNS; i += 1) {
      const context = await browser.newContext();
      const page = await context.newPage();
      let t = performance.now();
      await page.goto(`${server.url}bench-blank.html`);
      blankTimes.push(performance.now() - t);
      t = performance.now();
      await page.goto(server.url);
      await page.waitForSelector('html[data-editor-ready="true"]');
      readyTimes.push(performance.now() - t);
      await page.waitForSelector('[data-testid="panorama-view"][data-ready="true"]');
      editorTimes.push(performance.now() - t);
      paintTimes.push(
        await page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? Number.NaN),
      );
      await context.close();
    }
    rmSync(join(DIST, 'bench-blank.html'));
    console.log(`Editor start (page open → workspace interactive, panorama drawn): median ${ms(median(editorTimes))} of ${RUNS}`);
    console.log(`  first contentful paint (navigation start → first paint):        median ${ms(median(paintTimes))}`);
    console.log(`  workspace interactive (page open → start-up finished):          median ${ms(median(readyTimes))}`);
    console.log(`Reference (blank page from the same server):                       median ${ms(median(blankTimes))}`);

    if (!PARTS.includes('import')) return;
    // --- Import ------------------------------------------------------------------------------
    const size = MEGABYTES * 1024 * 1024;
    const source = join(work, `panorama-${MEGABYTES}mb.jpg`);
    const bytes = Buffer.alloc(size);
    for (let i = 0; i < size; i += 4096) bytes.writeUInt32LE((i * 2654435761) >>> 0, i);
    writeFileSync(source, bytes);
    const cpTimes: number[] = [];
    for (let i = 0; i < RUNS; i += 1) {
      const t = performance.now();
      execFileSync('cp', [source, join(work, `copy-${i}.jpg`)]);
      cpTimes.push(performance.now() - t);
      rmSync(join(work, `copy-${i}.jpg`));
    }

    const context = await browser.newContext();
    const page = await context.newPage();
    let decodeWrite = 0;
    await page.exposeFunction('__benchSave', (request: { fileName: string; base64Contents: string }) => {
      const t = performance.now();
      const data = Buffer.from(request.base64Contents, 'base64');
      const target = join(work, request.fileName);
      writeFileSync(target, data);
      decodeWrite = performance.now() - t;
      return { absolutePath: target, relativePath: `assets/${request.fileName}`, sizeBytes: data.length };
    });
    await page.goto(server.url);
    await page.waitForSelector('html[data-editor-ready="true"]');
    const input = await page.evaluateHandle(() => {
      const el = document.createElement('input');
      el.type = 'file';
      document.body.appendChild(el);
      return el;
    });
    await input.asElement()!.setInputFiles(source);
    const bridgeTimes: number[] = [];
    const readTimes: number[] = [];
    const decodeTimes: number[] = [];
    for (let i = 0; i < RUNS; i += 1) {
      const result = await page.evaluate(async (name) => {
        const file = (document.querySelector('input[type=file]') as HTMLInputElement).files![0];
        const t0 = performance.now();
        const base64 = await new Promise<string>((resolve) => {
          const reader = new FileReader();
          reader.onload = () => resolve(String(reader.result).slice(String(reader.result).indexOf(',') + 1));
          reader.readAsDataURL(file);
        });
        const t1 = performance.now();
        const saved = await (window as unknown as { __benchSave: (r: unknown) => Promise<{ sizeBytes: number }> }).__benchSave({
          projectPath: '/bench/project.json',
          fileName: name,
          base64Contents: base64,
        });
        const t2 = performance.now();
        return { read: t1 - t0, total: t2 - t0, size: saved.sizeBytes };
      }, `bridge-${i}.jpg`);
      if (result.size !== size) throw new Error('The bridge wrote a different size');
      bridgeTimes.push(result.total);
      readTimes.push(result.read);
      decodeTimes.push(decodeWrite);
      rmSync(join(work, `bridge-${i}.jpg`));
    }
    await context.close();
    const bridge = median(bridgeTimes);
    const read = median(readTimes);
    const decode = median(decodeTimes);
    console.log(`Import of ${MEGABYTES} MB through the stand-in bridge: median ${ms(bridge)} of ${RUNS}`);
    console.log(`  reading the file as Base64 in the page: ${ms(read)}`);
    console.log(`  carrying ${((MEGABYTES * 4) / 3).toFixed(0)} MB of Base64 text across the bridge: ${ms(bridge - read - decode)}`);
    console.log(`  decoding and writing on the native side: ${ms(decode)}`);
    console.log(`Reference (cp of the same ${MEGABYTES} MB file): median ${ms(median(cpTimes))}  → ratio ${(bridge / median(cpTimes)).toFixed(1)}×`);
    console.log(`(source file ${statSync(source).size} bytes)`);
  } finally {
    await browser.close();
    await server.close();
    rmSync(work, { recursive: true, force: true });
  }
}

await main();
