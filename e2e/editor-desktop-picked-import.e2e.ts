// Media picked in the studio's own open dialog, in the real desktop window (Xvfb + WebKitWebDriver
// driving orivex-studio, the dialog answered with the keyboard through xdotool): the host copies the
// file by its path, the page never holding its bytes. A 110 MB 360° video arrives byte for byte with the
// banner counting the bytes; the page keeps drawing frames while a copy runs; a picked picture is
// judged from the stored file, and one that does not decode is refused with its copy removed; quitting
// in the middle of imports, picked or streamed, leaves no temporary file.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { closeSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync, truncateSync, writeFileSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { childPids, chooseInDialog, descendantPids, processesEnded, processRuns, scratchHomeEnv, startWebDriver, startXvfb, WebDriverSession } from './editorDesktop.ts';
import type { Started } from './editorDesktop.ts';
import { orivexBinary } from './playerPackage.ts';

const binary = orivexBinary();
const home = mkdtempSync(join(tmpdir(), 'orivex-desktop-picked-'));
const projectsRoot = join(home, 'Documents', 'Orivex Studio', 'Projects');
const runtimeDir = mkdtempSync(join(tmpdir(), 'orivex-runtime-'));
const pictures = join(home, 'Pictures');
const VIDEO_BYTES = 110 << 20;
const EARTH = '/usr/share/xplanet/images/earth.jpg';

function desktopAvailable(): boolean {
  if (!existsSync(binary) || !existsSync(EARTH)) return false;
  for (const tool of ['Xvfb', 'WebKitWebDriver', 'xdotool']) if (spawnSync('which', [tool]).status !== 0) return false;
  return true;
}

/** Writes a file whose byte i is (i × 31 + ⌊i / 1 MiB⌋) mod 256, so a shifted or dropped piece shows in the hash; answers its hash. */
function writePatternFile(path: string, size: number): string {
  const hash = createHash('sha256');
  const fd = openSync(path, 'w');
  const piece = Buffer.alloc(1 << 20);
  for (let start = 0; start < size; start += piece.length) {
    const length = Math.min(piece.length, size - start);
    for (let j = 0; j < length; j += 1) piece[j] = ((start + j) * 31 + ((start + j) >>> 20)) & 255;
    writeSync(fd, piece, 0, length);
    hash.update(piece.subarray(0, length));
  }
  closeSync(fd);
  return hash.digest('hex');
}
/** A process's command name; empty once it has gone. */
function commandOf(pid: number): string {
  try {
    return processRuns(pid) ? readFileSync(`/proc/${pid}/comm`, 'utf8').trim() : '';
  } catch {
    return '';
  }
}


const fileHash = (path: string) => createHash('sha256').update(readFileSync(path)).digest('hex');

let xvfb: Started & { display: string };
let driver: Started & { url: string };
let session: WebDriverSession | null = null;
let videoHash = '';

const projectFolder = () => join(projectsRoot, readdirSync(projectsRoot)[0]);
const assetNames = () => readdirSync(join(projectFolder(), 'assets')).sort();
const temporaryFiles = () => assetNames().filter((name) => name.startsWith('.'));

/** Starts hearing the shares of bytes the banner shows (from the session itself, so none is missed). */
const WATCH = `
  const editor = window.__orivexEditor;
  const watch = { percents: new Set() };
  watch.stop = editor.subscribe(() => {
    const progress = editor.getState().progress;
    if (progress && progress.bytes) watch.percents.add(Math.floor(progress.bytes.written / progress.bytes.size * 100) + '%');
  });
  window.__watch = watch;`;

/** Opens the scenes page and clicks its upload button: the editor's own way to pick 360° files. */
const CLICK_UPLOAD = `
  const find = async (label) => {
    for (let i = 0; i < 100; i += 1) {
      const button = document.querySelector('button[aria-label="' + label + '"]');
      if (button) return button;
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error('No button ' + label);
  };
  window.__orivexEditor.setSection('scenes');
  const explorer = document.querySelector('button[aria-label="Show the project explorer"]');
  if (explorer) explorer.click();
  (await find('Upload 360 photo')).click();`;

const FINISH_WATCH = `
  const watch = window.__watch;
  watch.stop();
  return { percents: [...watch.percents] };`;

describe.skipIf(!desktopAvailable())('importing media picked in the desktop window’s own dialog', () => {
  beforeAll(async () => {
    mkdirSync(join(home, 'Documents'), { recursive: true });
    mkdirSync(pictures, { recursive: true });
    videoHash = writePatternFile(join(pictures, 'walkthrough.mp4'), VIDEO_BYTES);
    copyFileSync(EARTH, join(pictures, 'earth.jpg'));
    xvfb = await startXvfb();
    driver = await startWebDriver({ ...scratchHomeEnv(home, runtimeDir), DISPLAY: xvfb.display });
    session = await WebDriverSession.create(driver.url, binary, ['--automation']);
    await session.waitFor(`document.documentElement.dataset.editorReady === 'true'`, 60_000);
  }, 120_000);

  afterAll(async () => {
    await session?.close().catch(() => undefined);
    await driver?.stop();
    await xvfb?.stop();
    rmSync(home, { recursive: true, force: true });
    rmSync(runtimeDir, { recursive: true, force: true });
  });

  it('copies a 110 MB video by its path while the banner counts the bytes', async () => {
    const s = session!;
    await s.run(`${WATCH}${CLICK_UPLOAD}`);
    await chooseInDialog(xvfb.display, join(pictures, 'walkthrough.mp4'));
    await s.waitFor(`document.querySelector('[data-testid="status-line"]').textContent === 'Imported 1 panorama'`, 600_000);
    const seen = await s.run<{ percents: string[]; asset: { objectUrl?: string; filePath?: string; sizeBytes: number } }>(
      `const result = (() => { ${FINISH_WATCH} })();
       const doc = window.__orivexEditor.getState().document;
       return { ...result, asset: doc.assets.find((a) => a.name === 'walkthrough.mp4') };`,
    );
    const stored = assetNames().filter((name) => name.endsWith('-walkthrough.mp4'));
    expect(stored).toHaveLength(1);
    expect(temporaryFiles()).toEqual([]);
    expect(fileHash(join(projectFolder(), 'assets', stored[0]))).toBe(videoHash);
    // The page shows the stored file, never a copy it held itself.
    expect(seen.asset.sizeBytes).toBe(VIDEO_BYTES);
    expect(seen.asset.filePath).toBe(join(projectFolder(), 'assets', stored[0]));
    expect(seen.asset.objectUrl).toMatch(/^orivex-file:\/\/localhost\/.*-walkthrough\.mp4$/);
    expect(seen.percents.length).toBeGreaterThan(0);
    console.log(`progress seen: ${seen.percents.join(' ')}`);
  }, 900_000);

  it('judges a picked picture from the stored file', async () => {
    const s = session!;
    await s.run(CLICK_UPLOAD);
    await chooseInDialog(xvfb.display, join(pictures, 'earth.jpg'));
    await s.waitFor(`window.__orivexEditor.getState().document.assets.some((a) => a.name === 'earth.jpg')`, 120_000);
    const asset = await s.run<{ objectUrl: string; size: { width: number; height: number } }>(
      `const asset = window.__orivexEditor.getState().document.assets.find((a) => a.name === 'earth.jpg');
       return { objectUrl: asset.objectUrl, size: await window.__orivexPictureWork.decodePicture(asset.objectUrl) };`,
    );
    expect(asset.objectUrl).toMatch(/^orivex-file:\/\/localhost\/.*-earth\.jpg$/);
    expect(asset.size).toEqual({ width: 2048, height: 1024 });
    const stored = assetNames().filter((name) => name.endsWith('-earth.jpg'));
    expect(stored).toHaveLength(1);
    expect(fileHash(join(projectFolder(), 'assets', stored[0]))).toBe(fileHash(EARTH));

    // A picked "picture" that does not decode is refused, and its stored copy goes again.
    const before = assetNames();
    writeFileSync(join(pictures, 'scan.jpg'), 'not a picture, whatever its name says\n'.repeat(4096));
    await s.run(CLICK_UPLOAD);
    await chooseInDialog(xvfb.display, join(pictures, 'scan.jpg'));
    await s.waitFor(
      `document.querySelector('[data-testid="status-line"]').textContent === 'Could not import scan.jpg - the file is not a readable picture'`,
      120_000,
    );
    expect(assetNames()).toEqual(before);
    expect(await s.run<boolean>(`return window.__orivexEditor.getState().document.assets.some((a) => a.name === 'scan.jpg');`)).toBe(false);
  }, 300_000);

  // Last: the studio ends here.
  it('refuses tokens the dialog did not give, draws frames while a copy runs until it is cancelled, and quitting in the middle of imports leaves no temporary file', async () => {
    const s = session!;
    const before = assetNames();
    const projectPath = join(projectFolder(), 'project.json');
    const large = join(pictures, 'large.bin');
    closeSync(openSync(large, 'w'));
    truncateSync(large, 4 * 1024 ** 3); // too large to be copied before a cancel or the quit
    const picking = s.execute<Array<{ token: string; name: string }>>(`return window.orivexHost.dialog.pickFiles({ title: 'Choose a file' });`);
    await chooseInDialog(xvfb.display, large);
    const [picked] = await picking;
    expect(picked.name).toBe('large.bin');
    expect(JSON.stringify(picked)).not.toContain(pictures); // the page never learns the path
    const outcome = await s.run<Record<string, string | number>>(
      `const [token, projectPath, path] = arguments;
       const host = window.orivexHost;
       const failure = (promise) => promise.then((r) => 'stored ' + JSON.stringify(r), (e) => String(e));
       const nextFrame = () => new Promise((r) => requestAnimationFrame(r));
       // The page draws again once the closed dialog no longer hides the window.
       for (let i = 0; i < 3; i += 1) await nextFrame();
       const abort = new AbortController();
       let writing = null;
       const cancelled = failure(host.importPicked(token, projectPath, 'asset-x-cancelled.bin', {
         signal: abort.signal,
         onProgress: (written) => { if (written > 0) writing = writing ?? performance.now(); },
       }));
       // For a second of copying, the page keeps drawing: every gap between its frames is measured.
       const frames = [];
       while (writing === null || performance.now() - writing < 1000) frames.push(await nextFrame());
       abort.abort();
       const watched = frames.filter((time) => time >= writing);
       const gaps = watched.slice(1).map((time, i) => time - watched[i]);
       return {
         frames: watched.length,
         longestGap: Math.max(...gaps),
         cancelled: await cancelled,
         byPath: await failure(host.importPicked(path, projectPath, 'asset-y.bin')),
         guessed: await failure(host.importPicked('0123456789abcdef0123456789abcdef', projectPath, 'asset-z.bin')),
       };`,
      [picked.token, projectPath, large],
    );
    expect(outcome.cancelled).toBe('Filesystem error: The import was cancelled');
    console.log(`while a copy ran for a second: ${outcome.frames} frames, the longest gap ${Math.round(Number(outcome.longestGap))} ms`);
    // A copy on the page's thread would leave no frame at all in that second; a busy machine draws fewer.
    expect(Number(outcome.frames)).toBeGreaterThanOrEqual(3);
    expect(Number(outcome.longestGap)).toBeLessThan(1000);
    const notPicked = "Filesystem error: Only a file picked in the studio's own dialog can be imported by its path";
    expect(outcome.byPath).toBe(notPicked);
    expect(outcome.guessed).toBe(notPicked);
    expect(assetNames()).toEqual(before);

    const studios = childPids(driver.child.pid!);
    expect(studios.length).toBeGreaterThan(0);
    await endInTheMiddleOfImports(s, driver.child.pid!, picked.token, projectPath, 'exit');
    await processesEnded(studios);
    session = null;
    expect(assetNames().filter((name) => name.includes('asset-q-'))).toEqual([]);
    expect(temporaryFiles()).toEqual([]);
  }, 300_000);

  // The program replaces itself (after an update, say) with imports still writing: the new program
  // knows nothing of their temporary files, so the old one removes them first.
  it('restarting in the middle of imports leaves no temporary file', async () => {
    const second = await startWebDriver({ ...scratchHomeEnv(home, runtimeDir), DISPLAY: xvfb.display });
    try {
      const s = await WebDriverSession.create(second.url, binary, ['--automation']);
      // The studio was quit with imported scenes unsaved: it offers them back first.
      await s.waitFor(`[...document.querySelectorAll('button')].some((b) => b.textContent === 'Restore changes')`, 60_000);
      await s.run(`[...document.querySelectorAll('button')].find((b) => b.textContent === 'Restore changes').click();`);
      await s.waitFor(`document.documentElement.dataset.editorReady === 'true'`, 60_000);
      const projectPath = await s.run<string>(`return await window.__orivexEditor.files.ensureProjectFolder();`);
      expect(projectPath).toBe(join(projectFolder(), 'project.json')); // the project resumed
      const picking = s.execute<Array<{ token: string }>>(`return window.orivexHost.dialog.pickFiles({ title: 'Choose a file' });`);
      await chooseInDialog(xvfb.display, join(pictures, 'large.bin'));
      const [picked] = await picking;
      await endInTheMiddleOfImports(s, second.child.pid!, picked.token, projectPath, 'restart');
      // The same process now runs the program anew; the files are gone before it replaced itself.
      expect(assetNames().filter((name) => name.includes('asset-q-'))).toEqual([]);
      expect(temporaryFiles()).toEqual([]);
    } finally {
      const studios = descendantPids(second.child.pid!);
      await second.stop();
      for (const pid of studios) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // Already gone.
        }
      }
    }
  }, 300_000);
});

/**
 * Starts a streamed import and a copy of the picked file, and once both have written bytes ends the
 * page's process, by quitting or by restarting; answers when the page has gone.
 */
async function endInTheMiddleOfImports(s: WebDriverSession, driverPid: number, token: string, projectPath: string, ending: 'exit' | 'restart'): Promise<void> {
  const webProcesses = descendantPids(driverPid).filter((pid) => commandOf(pid).startsWith('WebKit'));
  const ended = s
    .execute(
      `const [token, projectPath, size, ending] = arguments;
       const host = window.orivexHost;
       const firstProgress = (start) => new Promise((heard) => start((written) => { if (written > 0) heard(); }).catch(() => undefined));
       await firstProgress((heard) => host.importFile(new File([new Uint8Array(size)], 'streamed.mp4'), projectPath, 'asset-q-streamed.mp4', { onProgress: heard }));
       await firstProgress((heard) => host.importPicked(token, projectPath, 'asset-q-copied.bin', { onProgress: heard }));
       if (ending === 'exit') host.process.exit(0); else host.process.restart();`,
      [token, projectPath, 200 << 20, ending],
    )
    .catch(() => undefined); // the page goes before it answers
  if (ending === 'exit') {
    await ended;
    return;
  }
  // A replaced program leaves WebDriver waiting: it has happened when the old page's processes are gone.
  for (let i = 0; i < 600 && webProcesses.every((pid) => commandOf(pid) !== ''); i += 1) await new Promise((r) => setTimeout(r, 100));
}
