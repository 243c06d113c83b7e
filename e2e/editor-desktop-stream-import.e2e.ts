// Large media streamed into the project in the real desktop window (Xvfb + WebKitWebDriver driving
// orivex-studio): a 120 MB 360° video goes to the project's assets/ folder without Base64, byte for
// byte, with the banner counting the bytes (the longest gap between the page's frames is reported);
// a cancelled import and imports the host must refuse leave no file behind.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { scratchHomeEnv, startWebDriver, startXvfb, WebDriverSession } from './editorDesktop.ts';
import type { Started } from './editorDesktop.ts';
import { orivexBinary } from './playerPackage.ts';

const binary = orivexBinary();
const home = mkdtempSync(join(tmpdir(), 'orivex-desktop-stream-'));
const projectsRoot = join(home, 'Documents', 'Orivex Studio', 'Projects');
const runtimeDir = mkdtempSync(join(tmpdir(), 'orivex-runtime-'));
const VIDEO_BYTES = 120 << 20;

function desktopAvailable(): boolean {
  if (!existsSync(binary)) return false;
  for (const tool of ['Xvfb', 'WebKitWebDriver']) if (spawnSync('which', [tool]).status !== 0) return false;
  return true;
}

/** The page's file: byte i is (i × 31 + ⌊i / 1 MiB⌋) mod 256, so a shifted or dropped piece shows in the hash. */
const PATTERN = `(size) => { const bytes = new Uint8Array(size); for (let i = 0; i < size; i += 1) bytes[i] = (i * 31 + (i >>> 20)) & 255; return bytes; }`;
function patternHash(size: number): string {
  const bytes = Buffer.alloc(size);
  for (let i = 0; i < size; i += 1) bytes[i] = (i * 31 + (i >>> 20)) & 255;
  return createHash('sha256').update(bytes).digest('hex');
}
const fileHash = (path: string) => createHash('sha256').update(readFileSync(path)).digest('hex');

let xvfb: Started & { display: string };
let driver: Started & { url: string };
let session: WebDriverSession | null = null;

const projectFolder = () => join(projectsRoot, readdirSync(projectsRoot)[0]);
const assetNames = () => readdirSync(join(projectFolder(), 'assets')).sort();

describe.skipIf(!desktopAvailable())('streaming large media into the project in the desktop window', () => {
  beforeAll(async () => {
    mkdirSync(join(home, 'Documents'), { recursive: true });
    xvfb = await startXvfb();
    driver = await startWebDriver({ ...scratchHomeEnv(home, runtimeDir), DISPLAY: xvfb.display });
    session = await WebDriverSession.create(driver.url, binary, ['--automation']);
    await session.waitFor(`document.documentElement.dataset.editorReady === 'true'`, 60_000);
  });

  afterAll(async () => {
    await session?.close();
    await driver?.stop();
    await xvfb?.stop();
    rmSync(home, { recursive: true, force: true });
    rmSync(runtimeDir, { recursive: true, force: true });
  });

  it('stores a 120 MB video byte for byte while the banner counts the bytes', async () => {
    const s = session!;
    const seen = await s.execute<{ status: string; longestGap: number; percents: string[]; scenes: string[] }>(
      `const bytes = (${PATTERN})(arguments[0]);
       const file = new File([bytes], 'walkthrough.mp4', { type: 'video/mp4' });
       const editor = window.__orivexEditor;
       const percents = new Set();
       // Frames are watched while the file is stored (the banner is up); the new scene's first
       // drawing afterwards is the panorama view's own work.
       let longestGap = 0, last = performance.now(), running = true, storing = true;
       const frame = (now) => {
         const progress = editor.getState().progress;
         if (percents.size > 0 && !progress) storing = false;
         if (storing) longestGap = Math.max(longestGap, now - last);
         last = now;
         if (running) requestAnimationFrame(frame);
       };
       // The shares are heard from the session itself, so a stalled frame loses none of them.
       const stopListening = editor.subscribe(() => {
         const progress = editor.getState().progress;
         if (progress && progress.bytes) percents.add(Math.floor(progress.bytes.written / progress.bytes.size * 100) + '%');
       });
       await new Promise((r) => requestAnimationFrame((now) => { last = now; requestAnimationFrame(frame); r(); }));
       await window.__orivexImportPanoramas([file]);
       running = false;
       stopListening();
       return {
         status: document.querySelector('[data-testid="status-line"]').textContent,
         longestGap,
         percents: [...percents],
         scenes: editor.getState().document.scenes.map((scene) => scene.name),
       };`,
      [VIDEO_BYTES],
    );
    expect(seen.status).toBe('Imported 1 panorama');
    expect(seen.scenes).toContain('walkthrough');
    const stored = assetNames().filter((name) => name.endsWith('-walkthrough.mp4'));
    expect(stored).toHaveLength(1);
    expect(assetNames().filter((name) => name.startsWith('.'))).toEqual([]); // no temporary file is left
    expect(fileHash(join(projectFolder(), 'assets', stored[0]))).toBe(patternHash(VIDEO_BYTES));
    // The banner showed the share written. The longest gap between frames while the file was stored is
    // reported, not judged here: timing belongs to bench/editor-desktop-import-bench.ts.
    expect(seen.percents.length).toBeGreaterThan(1);
    console.log(`longest gap between frames during the import: ${Math.round(seen.longestGap)} ms; progress seen: ${seen.percents.join(' ')}`);
  }, 600_000);

  it('a cancelled import and imports the host must refuse leave no file behind', async () => {
    const s = session!;
    const before = assetNames();
    const projectPath = join(projectFolder(), 'project.json');
    const outside = join(home, 'elsewhere', 'project.json');
    const outcome = await s.execute<Record<string, string>>(
      `const [size, projectPath, outside] = arguments;
       const file = new File([(${PATTERN})(size)], 'cancelled.mp4', { type: 'video/mp4' });
       const host = window.orivexHost;
       const failure = (promise) => promise.then((r) => 'stored ' + JSON.stringify(r), (e) => String(e));
       const abort = new AbortController();
       const cancelled = failure(host.importFile(file, projectPath, 'asset-x-cancelled.mp4', {
         signal: abort.signal,
         onProgress: () => abort.abort(),
       }));
       const unopened = failure(host.importFile(new Blob(['x']), outside, 'asset-y.jpg'));
       const keyless = fetch('orivex://app/host/import?id=a&project=' + encodeURIComponent(projectPath) + '&name=z.jpg',
         { method: 'POST', body: 'x' }).then((r) => r.text());
       return { cancelled: await cancelled, unopened: await unopened, keyless: await keyless };`,
      [VIDEO_BYTES, projectPath, outside],
    );
    expect(outcome.cancelled).toBe('Filesystem error: The import was cancelled');
    expect(outcome.unopened).toBe('Filesystem error: Refusing to write outside the project folders opened in this session');
    expect(JSON.parse(outcome.keyless)).toEqual({ ok: false, error: 'The host refused a call from outside the studio' });
    expect(assetNames()).toEqual(before);
    expect(existsSync(join(home, 'elsewhere'))).toBe(false);
  }, 600_000);
});
