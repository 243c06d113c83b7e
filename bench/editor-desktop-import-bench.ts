// Streaming import in the real studio window (Xvfb + WebKitWebDriver), after the native and web
// builds: `npx tsx bench/editor-desktop-import-bench.ts`.
//
// 1. A 200 MB 360° video imported both ways the window takes files, against `cp` of the same file:
//    copied (a file picked in the studio's own dialog, answered here with xdotool, is copied by the
//    host from its path on a worker thread: the way every picker of the editor takes files in the
//    window) and streamed (a File the page holds goes to the host in pieces).
// 2. A 50 MB panorama (a real 8192 × 4096 JPEG made here) split into its parts, both ways: copy,
//    decode (the picture worker, or the stored file for a copied one), variants and thumbnail (the
//    export's preparation), against `cp`.
//    During both imports (decode and copy): the longest gap between the page's animation frames, and
//    how much the studio process's peak memory grew.
// 3. Start: the studio from process start to the workspace interactive, against a bare WebKitGTK
//    window showing a one-line page from a custom scheme (built here with the system's compiler).
//
// The export's preparation runs as the editor runs it: in the picture worker where that gives the
// page's bytes (whole pictures in WebKitGTK), else on the page.
//
// The page's File comes from the project folder through the readable-file scheme: only the bytes'
// way from the page to the disk is timed.
//
// BENCH_RUNS sets the runs (default 3); BENCH_SMOKE=1 runs once with a 2 MB video and a 2048 × 1024
// panorama.

import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { grainyJpeg } from './benchPictures.ts';
import { childPids, chooseInDialog, scratchHomeEnv, startWebDriver, startXvfb, WebDriverSession } from '../e2e/editorDesktop.ts';
import { orivexBinary } from '../e2e/playerPackage.ts';
import { sized } from './benchRun.ts';

const RUNS = Number(process.env.BENCH_RUNS ?? sized(3, 1));
const VIDEO_MEGABYTES = sized(200, 2);
const PANORAMA = sized({ width: 8192, height: 4096 }, { width: 2048, height: 1024 });
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(0)} ms`;
const mib = (kib: number) => `${(kib / 1024).toFixed(0)} MiB`;

/** A real JPEG of gradients and grain, at the quality that makes an 8192 × 4096 one at least 50 MB. */
function makePanorama(path: string): void {
  writeFileSync(path, grainyJpeg(PANORAMA.width, PANORAMA.height, 97));
}

/** VmHWM (peak) and VmRSS of a process, in KiB. */
function memoryOf(pid: number): { peak: number; now: number } {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (name: string) => Number(new RegExp(`${name}:\\s+(\\d+)`).exec(status)?.[1] ?? Number.NaN);
  return { peak: field('VmHWM'), now: field('VmRSS') };
}

/** The studio's window process (orivex-studio-window, or orivex-studio itself) under the driver. */
function studioPid(driverPid: number): number {
  const queue = childPids(driverPid);
  while (queue.length > 0) {
    const pid = queue.shift()!;
    const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
    if (name.startsWith('orivex-studio')) {
      const inner = childPids(pid).find((child) => readFileSync(`/proc/${child}/comm`, 'utf8').trim().startsWith('orivex-studio'));
      return inner ?? pid;
    }
    queue.push(...childPids(pid));
  }
  throw new Error('No studio process under the driver');
}

const BARE_WINDOW = `
#include <stdio.h>
#include <webkit2/webkit2.h>
static void serve(WebKitURISchemeRequest *request, gpointer data) {
  static const char page[] = "<!doctype html><p>One line.</p>";
  GInputStream *stream = g_memory_input_stream_new_from_data(page, sizeof page - 1, NULL);
  webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
  g_object_unref(stream);
}
static void loaded(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_FINISHED) { puts("loaded"); fflush(stdout); gtk_main_quit(); }
}
int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext *context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bench", serve, NULL, NULL);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  WebKitWebView *view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(loaded), NULL);
  webkit_web_view_load_uri(view, "bench://page/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
`;

/** Wall time from starting a program to its printing "loaded". */
function timeUntilLoaded(program: string, env: NodeJS.ProcessEnv): Promise<number> {
  return new Promise((done, fail) => {
    const t = performance.now();
    const child = spawn(program, [], { env, stdio: ['ignore', 'pipe', 'ignore'] });
    child.stdout.on('data', (chunk) => {
      if (String(chunk).includes('loaded')) done(performance.now() - t);
    });
    child.once('error', fail);
  });
}

/** Watches the page's animation frames: the count and the longest gap until `watch.running` is false. */
const FRAME_WATCH = `
  const watch = { frames: 0, longestGap: 0, running: true };
  let last = performance.now();
  const frame = (now) => {
    if (!watch.running) return;
    watch.frames += 1;
    watch.longestGap = Math.max(watch.longestGap, now - last);
    last = now;
    requestAnimationFrame(frame);
  };
  await new Promise((r) => requestAnimationFrame((now) => { last = now; requestAnimationFrame(frame); r(); }));`;

/** Times the export's preparation of the stored panorama (saved, loadable at url) into parts. */
const PREPARATION = `
  const doc = editor.getState().document;
  const asset = { id: 'asset-bench', name, kind: 'panorama', relativePath: saved.relativePath, mimeType: type, sizeBytes: saved.sizeBytes, objectUrl: url };
  const prepared = { ...doc, assets: [asset], scenes: [{ id: 'scene-bench', name: 'Bench', panoramaAssetId: 'asset-bench', initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots: [] }] };
  t = performance.now();
  await work.makePanoramaVariants(prepared);
  parts.variants = performance.now() - t;
  t = performance.now();
  await work.makeSceneThumbnails(prepared);
  parts.thumbnail = performance.now() - t;`;

/** Imports one file the page holds (streamed to the host in pieces); answers the page's timings. */
const IMPORT_IN_PAGE = `
  const [path, name, type] = arguments;
  const blob = await (await fetch(window.orivexHost.convertFileSrc(path))).blob();
  const file = new File([blob], name, { type });
  ${FRAME_WATCH}
  const work = window.__orivexPictureWork;
  const editor = window.__orivexEditor;
  const parts = {};
  let t = performance.now();
  if (type.startsWith('image/')) {
    await work.decodePicture(file);
    parts.decode = performance.now() - t;
    t = performance.now();
    const projectPath = await editor.files.ensureProjectFolder();
    const saved = await window.orivexHost.importFile(file, projectPath, 'asset-bench-' + name);
    parts.copy = performance.now() - t;
    watch.running = false;
    const url = URL.createObjectURL(file);
    ${PREPARATION}
  } else {
    await window.__orivexImportPanoramas([file]);
    parts.copy = performance.now() - t;
  }
  watch.running = false;
  return { parts, frames: watch.frames, longestGap: watch.longestGap, status: document.querySelector('[data-testid="status-line"]').textContent };
`;

/** Imports one file picked in the studio's own dialog (the host copies it); answers the page's timings. */
const COPY_IN_PAGE = `
  const [token, name, type] = arguments;
  ${FRAME_WATCH}
  const work = window.__orivexPictureWork;
  const editor = window.__orivexEditor;
  const projectPath = await editor.files.ensureProjectFolder();
  const parts = {};
  let t = performance.now();
  const saved = await window.orivexHost.importPicked(token, projectPath, 'asset-copied-' + name);
  parts.copy = performance.now() - t;
  const url = window.orivexHost.convertFileSrc(saved.absolutePath);
  if (type.startsWith('image/')) {
    t = performance.now();
    await work.decodePicture(url);
    parts.decode = performance.now() - t;
    watch.running = false;
    ${PREPARATION}
  }
  watch.running = false;
  return { parts, frames: watch.frames, longestGap: watch.longestGap, status: '' };
`;

async function main() {
  const home = mkdtempSync(join(tmpdir(), 'orivex-import-bench-'));
  mkdirSync(join(home, 'Documents'), { recursive: true });
  const env = scratchHomeEnv(home);
  const xvfb = await startXvfb();
  const driver = await startWebDriver({ ...env, DISPLAY: xvfb.display });
  try {
    // --- Start ----------------------------------------------------------------------------------
    const bareSource = join(home, 'bare-window.c');
    const bare = join(home, 'bare-window');
    writeFileSync(bareSource, BARE_WINDOW);
    const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim().split(/\s+/);
    execFileSync('cc', ['-O2', bareSource, '-o', bare, ...flags]);
    const bareTimes: number[] = [];
    const startTimes: number[] = [];
    let session: WebDriverSession | null = null;
    for (let i = 0; i < RUNS; i += 1) {
      bareTimes.push(await timeUntilLoaded(bare, { ...env, DISPLAY: xvfb.display }));
      await session?.close();
      await new Promise((r) => setTimeout(r, 500));
      const t = performance.now();
      session = await WebDriverSession.create(driver.url, orivexBinary(), ['--automation']);
      await session.waitFor(`document.documentElement.dataset.editorReady === 'true'`, 60_000);
      startTimes.push(performance.now() - t);
    }
    const s = session!;
    console.log(`Editor start (process start → workspace interactive, through WebDriver): median ${ms(median(startTimes))} of ${RUNS}`);
    console.log(`Bare WebKitGTK window (process start → one-line page from a custom scheme loaded): median ${ms(median(bareTimes))}`);
    console.log(`  ratio ${(median(startTimes) / median(bareTimes)).toFixed(2)}× (goal ≤ 2×; the editor's figure includes the WebDriver session's own start)`);

    // --- Imports --------------------------------------------------------------------------------
    const projectPath = await s.execute<string>(`return await window.__orivexEditor.files.ensureProjectFolder();`);
    const folder = join(projectPath, '..');
    const sources = join(folder, 'bench-sources');
    mkdirSync(sources, { recursive: true });
    const video = join(sources, 'walkthrough.mp4');
    const videoBytes = Buffer.alloc(VIDEO_MEGABYTES * 1024 * 1024);
    for (let i = 0; i < videoBytes.length; i += 4) videoBytes.writeUInt32LE(Math.imul(i, 2654435761) >>> 0, i);
    writeFileSync(video, videoBytes);
    const panorama = join(sources, 'hall.jpg');
    makePanorama(panorama);

    console.log(`\nLoad average before the imports: ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
    for (const [label, path, type] of [
      [`${VIDEO_MEGABYTES} MB video`, video, 'video/mp4'],
      [`${(statSync(panorama).size / 1e6).toFixed(0)} MB panorama (${PANORAMA.width} × ${PANORAMA.height} JPEG)`, panorama, 'image/jpeg'],
    ] as const) {
      const cpTimes: number[] = [];
      for (let i = 0; i < RUNS; i += 1) {
        const target = join(home, `cp-${i}`);
        const t = performance.now();
        execFileSync('cp', [path, target]);
        cpTimes.push(performance.now() - t);
        rmSync(target);
      }
      const name = path.endsWith('.mp4') ? 'walkthrough.mp4' : 'hall.jpg';
      const cp = median(cpTimes);
      for (const way of ['streamed', 'copied'] as const) {
        let args: unknown[] = [path, name, type];
        if (way === 'copied') {
          const picking = s.execute<Array<{ token: string }>>(`return window.orivexHost.dialog.pickFiles({ title: 'Choose a file' });`);
          await chooseInDialog(xvfb.display, path);
          args = [(await picking)[0].token, name, type];
        }
        const pid = studioPid(driver.child.pid!);
        const before = memoryOf(pid);
        const result = await s.run<{ parts: Record<string, number>; frames: number; longestGap: number; status: string }>(
          way === 'streamed' ? IMPORT_IN_PAGE : COPY_IN_PAGE,
          args,
        );
        const after = memoryOf(pid);
        const parts = Object.entries(result.parts).map(([part, value]) => `${part} ${ms(value)}`).join(', ');
        console.log(`\n${label}, ${way}: ${parts}${result.status ? ` (${result.status})` : ''}`);
        console.log(`  cp of the same file: median ${ms(cp)} → copy ${(result.parts.copy / cp).toFixed(2)}× cp (goal ≤ 3×)`);
        console.log(`  longest gap between animation frames: ${ms(result.longestGap)} over ${result.frames} frames (goal < 200 ms)`);
        console.log(`  studio process peak memory: ${mib(before.peak)} → ${mib(after.peak)}, grew ${mib(Math.max(0, after.peak - before.now))} over its size before (goal < 150 MiB)`);
        console.log(`  load average: ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
      }
    }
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
