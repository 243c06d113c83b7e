// The author's road against the real host commands, in headless Chromium: the page gets a bridge whose
// `invoke` runs `orivex-studio invoke NAME -` (HOME and the XDG folders point at a temporary folder),
// so projects, recovery snapshots, imported media and export packages are written by the studio
// itself. New project → import two 360° pictures → save → restart → resumed; edit → the page dies →
// reopen → recovery offered → restore; Build export with ZIP → folder and archive hold index.html,
// the project file and the media, and the tour opens from `orivex-studio serve`; Preview in browser →
// the preview folder is served and its address handed to the (replaced) browser launcher.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { spawn, spawnSync } from 'node:child_process';
import type { ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { editorDist, everythingShown, FILE_ROUTE, launchChromium, recordEverythingShown, screenshotDir, serveFolder } from './editorSupport.ts';
import { makeEquirectJpeg } from './playerPictures.ts';
import { scratchHomeEnv } from './editorDesktop.ts';
import { orivexBinary } from './playerPackage.ts';

const binary = orivexBinary();
const home = mkdtempSync(join(tmpdir(), 'orivex-editor-host-'));
const env = scratchHomeEnv(home);
const projectsRoot = join(home, 'Documents', 'Orivex Studio', 'Projects');
const exportDir = join(home, 'Exports', 'tour');

/** The one project folder the test creates (its name is chosen by the host). */
const projectFolder = () => join(projectsRoot, readdirSync(projectsRoot)[0]);

let server: { url: string; close: () => Promise<void> };
let browser: Browser;
let context: BrowserContext;
const opened: string[] = [];
let previewFolder: string | null = null;
const servers: ChildProcess[] = [];

function invoke(command: string, argsJson: string): { ok: boolean; value?: unknown; error?: string } {
  const run = spawnSync(binary, ['invoke', command, '-'], { input: argsJson, env, encoding: 'utf8', maxBuffer: 1 << 30 });
  if (run.status === 0) return { ok: true, value: JSON.parse(run.stdout) };
  return { ok: false, error: run.stderr.trim() };
}

/** Starts `orivex-studio serve DIR` and answers its address. */
async function serve(dir: string): Promise<string> {
  const child = spawn(binary, ['serve', dir], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  servers.push(child);
  return new Promise((resolveUrl, reject) => {
    createInterface({ input: child.stdout! }).once('line', (line) => resolveUrl(line.trim()));
    child.once('exit', (code) => reject(new Error(`serve ended with ${code}`)));
  });
}

/** The desktop bridge, as the shell injects it, with every command going to the real host. */
function installBridge({ fileBase }: { fileBase: string }) {
  const w = window as unknown as Record<string, (...a: unknown[]) => Promise<unknown>> & { __closeHandler?: () => void };
  const secrets = new Map<string, string>();
  (window as unknown as { orivexHost: unknown }).orivexHost = {
    async invoke(command: string, args: Record<string, unknown> = {}) {
      const outcome = (await w.__hostInvoke(command, JSON.stringify(args))) as { ok: boolean; value?: unknown; error?: string };
      if (!outcome.ok) throw outcome.error;
      return outcome.value;
    },
    dialog: { openFile: async () => null, openFolder: async () => w.__hostPickFolder() },
    process: { exit: async (code?: number) => void (await w.__hostExit(code ?? 0)), restart: async () => undefined },
    window: {
      onCloseRequested(handler: () => void) {
        w.__closeHandler = handler;
        return () => (w.__closeHandler = undefined);
      },
      close: async () => void (await w.__hostExit(0)),
      setTitle: async () => undefined,
    },
    convertFileSrc: (path: string) => `${fileBase}${path.split('/').map(encodeURIComponent).join('/')}`,
    credentials: {
      get: async (s: string, a: string) => secrets.get(`${s}|${a}`) ?? null,
      set: async (s: string, a: string, v: string) => void secrets.set(`${s}|${a}`, v),
      delete: async (s: string, a: string) => void secrets.delete(`${s}|${a}`),
    },
    updater: { check: async () => null, downloadAndInstall: async () => undefined },
  };
}

async function openEditor(): Promise<Page> {
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(server.url);
  return page;
}

async function status(page: Page) {
  return (await page.textContent('[data-testid="status-line"]'))?.trim() ?? '';
}

async function waitStatus(page: Page, text: string | RegExp, timeout = 30_000) {
  await page.waitForFunction(
    ([source, flags]) => new RegExp(source, flags).test(document.querySelector('[data-testid="status-line"]')?.textContent ?? ''),
    typeof text === 'string' ? [`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`, ''] : [text.source, text.flags],
    { timeout },
  );
}

/** The built executable with the host commands and the `serve` command. */
function hostAvailable(): boolean {
  if (!existsSync(binary)) return false;
  const probe = spawnSync(binary, ['serve'], { encoding: 'utf8', env, timeout: 10_000 });
  return /serve DIR/.test(`${probe.stdout}${probe.stderr}`);
}
const available = hostAvailable();

describe.skipIf(!available)('editor with the real host commands', () => {
  beforeAll(async () => {
    mkdirSync(screenshotDir, { recursive: true });
    mkdirSync(join(home, 'Documents'), { recursive: true });
    server = await serveFolder(editorDist, home);
    browser = await launchChromium();
    context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
    await context.exposeFunction('__hostInvoke', (command: string, args: string) => {
      if (command === 'start_tour_preview') {
        // The preview server lives as long as the studio process; here it is started as its own process.
        if (!previewFolder) return { ok: false, error: 'No preview folder was prepared' };
        return serve(previewFolder).then((url) => ({ ok: true, value: url }));
      }
      if (command === 'prepare_tour_preview_dir') {
        const outcome = invoke(command, args);
        if (outcome.ok) previewFolder = String(outcome.value);
        return outcome;
      }
      if (command === 'open_in_browser') {
        // The browser launcher is replaced: the address is recorded instead of opened.
        opened.push(JSON.parse(args).url);
        return { ok: true, value: null };
      }
      return invoke(command, args);
    });
    await context.exposeFunction('__hostPickFolder', () => exportDir);
    await context.exposeFunction('__hostExit', () => undefined);
    await context.addInitScript(installBridge, { fileBase: `${server.url.replace(/\/$/, '')}${FILE_ROUTE}` });
    await context.addInitScript(recordEverythingShown);
  });

  afterAll(async () => {
    for (const child of servers) child.kill('SIGTERM');
    await browser?.close();
    await server?.close();
    rmSync(home, { recursive: true, force: true });
  });

  it('creates a project, imports, saves, and resumes it after a restart', async () => {
    const page = await openEditor();
    await page.waitForSelector('html[data-editor-ready="true"]');
    expect(await page.textContent('[data-testid="document-title"]')).toBe('Orivex Studio Showcase');
    await page.click('button[title="New project"]');
    await page.fill('.modal input', 'Host Tour');
    await page.click('.modal button.btn-primary');
    await waitStatus(page, 'New project created');
    expect(readdirSync(projectsRoot)).toHaveLength(1);
    const projectFile = join(projectFolder(), 'project.json');
    expect(existsSync(projectFile)).toBe(true);

    const chooser = page.waitForEvent('filechooser');
    await page.click('button:has-text("Upload 360 photos")');
    await (await chooser).setFiles([
      { name: 'Lobby.jpg', mimeType: 'image/jpeg', buffer: makeEquirectJpeg('A', 2048, 1024) },
      { name: 'Hall.jpg', mimeType: 'image/jpeg', buffer: makeEquirectJpeg('B', 2048, 1024) },
    ]);
    await waitStatus(page, 'Imported 2 panoramas');
    const stored = readdirSync(join(projectFolder(), 'assets'));
    expect(stored).toHaveLength(2);
    expect(stored.every((name) => /^asset-panorama-.+-(Lobby|Hall)\.jpg$/.test(name))).toBe(true);

    await page.keyboard.press('Control+s');
    await waitStatus(page, `Saved to ${projectFile}`);
    const saved = JSON.parse(readFileSync(projectFile, 'utf8'));
    expect(saved.scenes.map((s: { name: string }) => s.name)).toEqual(['Lobby', 'Hall']);
    expect(JSON.stringify(saved)).not.toMatch(/dataUrl|objectUrl|filePath/);
    await page.close();

    const again = await openEditor();
    await again.waitForSelector('html[data-editor-ready="true"]');
    expect(await again.textContent('[data-testid="document-title"]')).toBe('Host Tour');
    expect(await status(again)).toBe('Resumed Host Tour');
    // The sample never showed before the resumed project, in any state of the page.
    const shown = await everythingShown(again);
    expect(shown.some((text) => text.includes('Host Tour'))).toBe(true);
    expect(shown.filter((text) => /Orivex Studio Showcase|sample-project\.json/.test(text))).toEqual([]);
    await again.waitForSelector('[data-testid="panorama-view"][data-ready="true"]');
    expect(await again.getAttribute('[data-testid="panorama-view"]', 'data-source')).toBe('media');
    await again.close();
  });

  it('offers the unsaved edit after the window died, and restores it', async () => {
    const page = await openEditor();
    await page.waitForSelector('html[data-editor-ready="true"]');
    await page.click('button[aria-label="Show properties"]');
    await page.locator('.properties .prop-group').first().locator('input').first().fill('Host Tour edited');
    const recovery = join(projectFolder(), 'project.recovery.json');
    for (let i = 0; i < 50 && !existsSync(recovery); i += 1) await new Promise((r) => setTimeout(r, 200));
    expect(JSON.parse(readFileSync(recovery, 'utf8')).name).toBe('Host Tour edited');
    await page.close({ runBeforeUnload: false });

    const again = await openEditor();
    await again.waitForSelector('.modal h2:has-text("Recover unsaved changes?")');
    await again.click('.modal button:has-text("Restore changes")');
    await waitStatus(again, 'Restored unsaved changes - save to keep them');
    expect(await again.textContent('[data-testid="document-title"]')).toBe('Host Tour edited *');
    await again.close();
  });

  it('builds the export with its ZIP, and the tour opens from the studio server', async () => {
    const page = await openEditor();
    await page.waitForSelector('.modal h2:has-text("Recover unsaved changes?")');
    await page.click('.modal button:has-text("Restore changes")');
    await page.click('nav button[title="Export"]');
    await page.click('label:has-text("Also create a .zip") input');
    await page.click('button:has-text("Build export")');
    await waitStatus(page, /^Saved package /, 90_000);
    expect(await status(page)).toBe(`Saved package host-tour-edited.json with 4 asset files and ${exportDir}.zip`);
    expect(await page.textContent('[data-testid="document-title"]')).toBe('Host Tour edited');
    expect(existsSync(join(projectFolder(), 'project.recovery.json'))).toBe(false);
    const files = readdirSync(exportDir);
    expect(files).toEqual(expect.arrayContaining(['index.html', 'host-tour-edited.json', 'assets']));
    expect(readdirSync(join(exportDir, 'assets'))).toHaveLength(4);
    const listing = spawnSync('unzip', ['-Z1', `${exportDir}.zip`], { encoding: 'utf8' }).stdout.split('\n');
    expect(listing).toEqual(expect.arrayContaining(['index.html', 'host-tour-edited.json']));
    expect(listing.filter((l) => l.startsWith('assets/') && !l.endsWith('/'))).toHaveLength(4);
    await page.screenshot({ path: join(screenshotDir, 'editor-host-export.png') });

    const url = await serve(exportDir);
    const tour = await context.newPage();
    await tour.goto(url);
    await tour.waitForSelector('#loading[hidden], #loading:not(:visible)', { state: 'attached', timeout: 60_000 });
    expect(await tour.title()).toBe('Host Tour edited');
    await tour.close();
    await page.close();
  });

  it('previews in the browser: the preview folder is served and handed to the launcher', async () => {
    const page = await openEditor();
    await page.waitForSelector('html[data-editor-ready="true"]');
    await page.click('nav button[title="Export"]');
    await page.click('button:has-text("Preview in browser")');
    await waitStatus(page, 'Opened the tour preview in your browser', 90_000);
    expect(opened).toHaveLength(1);
    expect(opened[0]).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/$/);
    const answer = await fetch(opened[0]);
    expect(answer.status).toBe(200);
    expect(await answer.text()).toContain('<title>Host Tour edited</title>');
    await page.close();
  });

  it('previews from the buttons over the panorama: the tour opens at the scene and view the author is looking at', async () => {
    const page = await openEditor();
    await page.waitForSelector('html[data-editor-ready="true"]');
    await page.click('nav button[title="Scenes"]');
    type Session = { getState(): { document: { scenes: Array<{ id: string }> } }; setActiveScene(id: string): void };
    const second = await page.evaluate(() => {
      const session = (window as unknown as { __orivexEditor: Session }).__orivexEditor;
      const id = session.getState().document.scenes[1]!.id;
      session.setActiveScene(id);
      return id;
    });
    await page.click('button[aria-label="Preview the tour in your browser from this view"]');
    await waitStatus(page, 'Opened the tour preview in your browser', 90_000);
    const address = opened.at(-1)!;
    expect(address).toMatch(new RegExp(`^http://127\\.0\\.0\\.1:\\d+/#scene=${second}&view=-?[\\d.]+,-?[\\d.]+,\\d+$`));
    await page.close();
    // The player opens that scene (not the start scene) and writes it back into its address.
    const tour = await context.newPage();
    await tour.goto(address);
    await tour.waitForFunction((id) => window.location.hash === `#scene=${id}`, second, { timeout: 60_000 });
    await tour.close();
  });

  it('a project naming a file outside its folder: the author is told, and no package or preview carries that file', async () => {
    const secret = 'PRIVATE KEY THAT MUST STAY AT HOME';
    mkdirSync(join(home, '.ssh'), { recursive: true });
    writeFileSync(join(home, '.ssh', 'id_ed25519'), secret);
    const projectFile = join(projectFolder(), 'project.json');
    const project = JSON.parse(readFileSync(projectFile, 'utf8'));
    const badPath = '../../../../.ssh/id_ed25519';
    project.assets.push({ id: 'asset-image-key', name: 'logo.png', kind: 'image', relativePath: badPath });
    project.theme.logoAssetId = 'asset-image-key';
    writeFileSync(projectFile, JSON.stringify(project, null, 2));

    const page = await openEditor();
    await waitStatus(page, `Could not use asset "logo.png": its path "${badPath}" is not a safe path inside the project folder, so it was left out.`);
    await page.screenshot({ path: join(screenshotDir, 'editor-host-unsafe-asset.png') });
    await page.click('nav button[title="Export"]');
    await page.click('label:has-text("Also create a .zip") input');
    await page.click('button:has-text("Build export")');
    await waitStatus(page, /^Saved package /, 90_000);
    expect((await status(page)).endsWith(` and ${exportDir}.zip`)).toBe(true);
    await page.click('button:has-text("Preview in browser")');
    await waitStatus(page, 'Opened the tour preview in your browser', 90_000);
    await page.close();

    const carriers = [exportDir, previewFolder!].flatMap((folder) =>
      readdirSync(folder, { recursive: true, withFileTypes: true })
        .filter((entry) => entry.isFile())
        .map((entry) => join(entry.parentPath, entry.name)),
    );
    expect(carriers.length).toBeGreaterThan(4);
    for (const file of [...carriers, `${exportDir}.zip`]) expect(readFileSync(file).includes(secret)).toBe(false);
    const zipped = spawnSync('unzip', ['-p', `${exportDir}.zip`], { encoding: 'latin1', maxBuffer: 1 << 30 }).stdout;
    expect(zipped.includes(secret)).toBe(false);
  });
});
