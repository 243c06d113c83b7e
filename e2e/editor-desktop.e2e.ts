// The author's road in the real desktop window (Xvfb + WebKitWebDriver driving orivex-studio): new
// project → import two 360° pictures → save → restart → resumed; edit → the process is killed →
// reopen → recovery offered → restore. Everything goes through the shell's page bridge.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { childPids, processesEnded, scratchHomeEnv, startWebDriver, startXvfb, WebDriverSession } from './editorDesktop.ts';
import type { Started } from './editorDesktop.ts';
import { screenshotDir } from './editorSupport.ts';
import { jpegDataUrl, makeEquirectJpeg } from './playerPictures.ts';
import { orivexBinary } from './playerPackage.ts';

const binary = orivexBinary();
const home = mkdtempSync(join(tmpdir(), 'orivex-editor-desktop-'));
const projectsRoot = join(home, 'Documents', 'Orivex Studio', 'Projects');
const runtimeDir = mkdtempSync(join(tmpdir(), 'orivex-runtime-'));
// The browser launcher is replaced: a fake xdg-open first on PATH records the address it was given.
const fakeBin = join(home, 'bin');
const openedFile = join(home, 'opened.txt');

function desktopAvailable(): boolean {
  if (!existsSync(binary)) return false;
  for (const tool of ['Xvfb', 'WebKitWebDriver']) if (spawnSync('which', [tool]).status !== 0) return false;
  const probe = spawnSync(binary, ['serve'], { encoding: 'utf8', timeout: 10_000 });
  return /serve DIR/.test(`${probe.stdout}${probe.stderr}`);
}

let xvfb: Started & { display: string };
let driver: Started & { url: string };
let session: WebDriverSession | null = null;

async function openStudio(): Promise<WebDriverSession> {
  session = await WebDriverSession.create(driver.url, binary, ['--automation']);
  await session.waitFor(`document.querySelector('[data-testid="document-title"]')`, 60_000);
  return session;
}

/** Closes the window and waits until its processes have ended, so the next start finds none of them. */
async function closeStudio(): Promise<void> {
  const studios = childPids(driver.child.pid!);
  await session?.close();
  session = null;
  await processesEnded(studios);
}

const title = (s: WebDriverSession) => s.execute<string>(`return document.querySelector('[data-testid="document-title"]').textContent;`);
const statusLine = (s: WebDriverSession) => s.execute<string>(`return document.querySelector('[data-testid="status-line"]').textContent;`);
const projectFolder = () => join(projectsRoot, readdirSync(projectsRoot)[0]);

describe.skipIf(!desktopAvailable())('editor in the desktop window', () => {
  beforeAll(async () => {
    mkdirSync(join(home, 'Documents'), { recursive: true });
    mkdirSync(screenshotDir, { recursive: true });
    mkdirSync(fakeBin, { recursive: true });
    writeFileSync(join(fakeBin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedFile}'\n`, { mode: 0o755 });
    xvfb = await startXvfb();
    driver = await startWebDriver({
      ...scratchHomeEnv(home, runtimeDir),
      DISPLAY: xvfb.display,
      PATH: `${fakeBin}:${process.env.PATH ?? '/usr/bin:/bin'}`,
    });
  });

  afterAll(async () => {
    await closeStudio();
    await driver?.stop();
    await xvfb?.stop();
    rmSync(home, { recursive: true, force: true });
    rmSync(runtimeDir, { recursive: true, force: true });
  });

  it('creates a project, imports two pictures, saves, and resumes it after a restart', async () => {
    const s = await openStudio();
    await s.waitFor(`document.documentElement.dataset.editorReady === 'true'`);
    expect(await s.execute<boolean>(`return Boolean(window.orivexHost);`)).toBe(true);
    expect(await title(s)).toBe('Orivex Studio Showcase');

    await s.execute(`document.querySelector('button[title="New project"]').click();`);
    await s.waitFor(`document.querySelector('.modal input')`);
    await s.execute(`
      const input = document.querySelector('.modal input');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, 'Desktop Tour');
      input.dispatchEvent(new Event('input', { bubbles: true }));
      await new Promise((r) => setTimeout(r, 50));
      document.querySelector('.modal button.btn-primary').click();`);
    await s.waitFor(`document.querySelector('[data-testid="status-line"]').textContent === 'New project created'`);
    expect(existsSync(join(projectFolder(), 'project.json'))).toBe(true);

    const pictures = [
      ['Lobby.jpg', jpegDataUrl(makeEquirectJpeg('A', 2048, 1024))],
      ['Hall.jpg', jpegDataUrl(makeEquirectJpeg('C', 2048, 1024))],
    ];
    await s.execute(
      `const files = await Promise.all(arguments[0].map(async ([name, url]) => new File([await (await fetch(url)).blob()], name, { type: 'image/jpeg' })));
       await window.__orivexImportPanoramas(files);`,
      [pictures],
    );
    expect(await statusLine(s)).toBe('Imported 2 panoramas');
    expect(readdirSync(join(projectFolder(), 'assets'))).toHaveLength(2);
    await s.waitFor(`document.querySelector('[data-testid="panorama-view"][data-ready="true"]')`, 30_000);
    writeFileSync(join(screenshotDir, 'editor-desktop-workspace.png'), await s.screenshot());

    await s.execute(`window.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true }));`);
    await s.waitFor(`document.querySelector('[data-testid="status-line"]').textContent.startsWith('Saved to ')`);
    const saved = JSON.parse(readFileSync(join(projectFolder(), 'project.json'), 'utf8'));
    expect(saved.scenes.map((scene: { name: string }) => scene.name)).toEqual(['Lobby', 'Hall']);
    await closeStudio();

    const again = await openStudio();
    await again.waitFor(`document.documentElement.dataset.editorReady === 'true'`);
    expect(await title(again)).toBe('Desktop Tour');
    expect(await statusLine(again)).toBe('Resumed Desktop Tour');
    // Imported pictures load through the host's file URLs.
    await again.waitFor(`document.querySelector('[data-testid="panorama-view"][data-ready="true"]')`, 30_000);
    expect(await again.execute<string>(`return document.querySelector('[data-testid="panorama-view"]').dataset.source;`)).toBe('media');
    writeFileSync(join(screenshotDir, 'editor-desktop-resumed.png'), await again.screenshot());
  });

  it('offers the unsaved edit after the process was killed, and restores it', async () => {
    const s = session ?? (await openStudio());
    await s.waitFor(`document.documentElement.dataset.editorReady === 'true'`);
    await s.execute(`const e = window.__orivexEditor; e.commit({ ...e.getState().document, name: 'Desktop Tour edited' });`);
    const recovery = join(projectFolder(), 'project.recovery.json');
    for (let i = 0; i < 60 && !existsSync(recovery); i += 1) await new Promise((r) => setTimeout(r, 250));
    expect(JSON.parse(readFileSync(recovery, 'utf8')).name).toBe('Desktop Tour edited');

    const studio = childPids(driver.child.pid!).filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--automation');
      } catch {
        return false;
      }
    });
    expect(studio).toHaveLength(1);
    process.kill(studio[0], 'SIGKILL');
    await processesEnded(studio);
    await closeStudio();

    const again = await openStudio();
    await again.waitFor(`[...document.querySelectorAll('.modal h2')].some((h) => h.textContent === 'Recover unsaved changes?')`);
    writeFileSync(join(screenshotDir, 'editor-desktop-recovery.png'), await again.screenshot());
    await again.execute(`[...document.querySelectorAll('.modal button')].find((b) => b.textContent === 'Restore changes').click();`);
    await again.waitFor(`document.querySelector('[data-testid="status-line"]').textContent === 'Restored unsaved changes - save to keep them'`);
    expect(await title(again)).toBe('Desktop Tour edited *');
  });

  it('previews the tour: the studio serves it and hands the address to the browser launcher', async () => {
    const s = session ?? (await openStudio());
    await s.execute(`document.querySelector('nav button[title="Export"]').click();`);
    await s.waitFor(`[...document.querySelectorAll('button')].some((b) => b.textContent.includes('Preview in browser') && !b.disabled)`);
    await s.execute(`[...document.querySelectorAll('button')].find((b) => b.textContent.includes('Preview in browser')).click();`);
    await s.waitFor(`document.querySelector('[data-testid="status-line"]').textContent === 'Opened the tour preview in your browser'`, 90_000);
    writeFileSync(join(screenshotDir, 'editor-desktop-export.png'), await s.screenshot());
    for (let i = 0; i < 40 && !existsSync(openedFile); i += 1) await new Promise((r) => setTimeout(r, 250));
    const address = readFileSync(openedFile, 'utf8').trim().split('\n')[0];
    expect(address).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/$/);
    const answer = await fetch(address);
    expect(answer.status).toBe(200);
    expect(await answer.text()).toContain('<title>Desktop Tour edited</title>');
  });
});
