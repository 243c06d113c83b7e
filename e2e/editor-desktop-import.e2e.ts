// Importing into the built-in sample in the real desktop window (Xvfb + WebKitWebDriver driving
// orivex-studio), from a fresh home: the sample becomes a project of its own, the photo is stored in its
// folder, and after Save and a restart the photo loads from disk. A PDF named like a photo is refused
// without a file being written; a photo whose file is gone later shows the failure card and stops the
// export.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { childPids, processesEnded, scratchHomeEnv, startWebDriver, startXvfb, WebDriverSession } from './editorDesktop.ts';
import type { Started } from './editorDesktop.ts';
import { screenshotDir } from './editorSupport.ts';
import { makeEquirectJpeg } from './playerPictures.ts';
import { orivexBinary } from './playerPackage.ts';

const binary = orivexBinary();
const home = mkdtempSync(join(tmpdir(), 'orivex-desktop-import-'));
const projectsRoot = join(home, 'Documents', 'Orivex Studio', 'Projects');
const runtimeDir = mkdtempSync(join(tmpdir(), 'orivex-runtime-'));
const EARTH_PATH = '/usr/share/xplanet/images/earth.jpg';
const PDF_PATH = ['/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf', '/usr/share/doc/libtasn1-doc/libtasn1.pdf'].find(existsSync);

function desktopAvailable(): boolean {
  if (!existsSync(binary) || !PDF_PATH) return false;
  for (const tool of ['Xvfb', 'WebKitWebDriver']) if (spawnSync('which', [tool]).status !== 0) return false;
  const probe = spawnSync(binary, ['serve'], { encoding: 'utf8', timeout: 10_000 });
  return /serve DIR/.test(`${probe.stdout}${probe.stderr}`);
}

let xvfb: Started & { display: string };
let driver: Started & { url: string };
let session: WebDriverSession | null = null;

async function openStudio(): Promise<WebDriverSession> {
  session = await WebDriverSession.create(driver.url, binary, ['--automation']);
  await session.waitFor(`document.documentElement.dataset.editorReady === 'true'`, 60_000);
  return session;
}

/** Closes the window and waits until its processes have ended, so the next start finds none of them. */
async function closeStudio(): Promise<void> {
  const studios = childPids(driver.child.pid!);
  await session?.close();
  session = null;
  await processesEnded(studios);
}

const statusLine = (s: WebDriverSession) => s.execute<string>(`return document.querySelector('[data-testid="status-line"]').textContent;`);
const projectFolders = () => (existsSync(projectsRoot) ? readdirSync(projectsRoot) : []);

/** Imports files as 360° photos through the editor's own import path. */
function importPanoramas(s: WebDriverSession, files: Array<{ name: string; type: string; bytes: Buffer }>): Promise<unknown> {
  return s.execute(
    `const files = arguments[0].map(({ name, type, base64 }) => new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name, { type }));
     await window.__orivexImportPanoramas(files);`,
    [files.map((f) => ({ name: f.name, type: f.type, base64: f.bytes.toString('base64') }))],
  );
}

function showScene(s: WebDriverSession, name: string): Promise<unknown> {
  return s.execute(
    `const e = window.__orivexEditor; e.setActiveScene(e.getState().document.scenes.find((scene) => scene.name === arguments[0]).id);`,
    [name],
  );
}

describe.skipIf(!desktopAvailable())('importing into the sample in the desktop window', () => {
  beforeAll(async () => {
    mkdirSync(join(home, 'Documents'), { recursive: true });
    mkdirSync(screenshotDir, { recursive: true });
    xvfb = await startXvfb();
    driver = await startWebDriver({ ...scratchHomeEnv(home, runtimeDir), DISPLAY: xvfb.display });
  });

  afterAll(async () => {
    await closeStudio();
    await driver?.stop();
    await xvfb?.stop();
    rmSync(home, { recursive: true, force: true });
    rmSync(runtimeDir, { recursive: true, force: true });
  });

  it('stores a photo imported into the sample in a project of its own; after Save and a restart it loads from disk', async () => {
    const s = await openStudio();
    expect(await s.execute<string>(`return document.querySelector('[data-testid="document-title"]').textContent;`)).toBe('Orivex Studio Showcase');
    expect(projectFolders()).toEqual([]);

    const earth = existsSync(EARTH_PATH) ? readFileSync(EARTH_PATH) : makeEquirectJpeg('A', 2048, 1024);
    await importPanoramas(s, [{ name: 'earth.jpg', type: 'image/jpeg', bytes: earth }]);
    expect(await statusLine(s)).toBe('Imported 1 panorama');
    expect(projectFolders()).toHaveLength(1);
    const folder = join(projectsRoot, projectFolders()[0]);
    const stored = readdirSync(join(folder, 'assets'));
    const photo = stored.find((name) => name.endsWith('-earth.jpg'))!;
    expect(readFileSync(join(folder, 'assets', photo)).equals(earth)).toBe(true);

    await s.execute(`window.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true }));`);
    await s.waitFor(`document.querySelector('[data-testid="status-line"]').textContent === 'Saved to ${join(folder, 'project.json')}'`);
    const saved = JSON.parse(readFileSync(join(folder, 'project.json'), 'utf8'));
    expect(saved.scenes.map((scene: { name: string }) => scene.name)).toContain('earth');
    // Every file the project names is in its folder, the sample's 3D model included.
    for (const asset of saved.assets.filter((a: { relativePath: string }) => a.relativePath.startsWith('assets/'))) {
      expect(existsSync(join(folder, asset.relativePath))).toBe(true);
    }
    expect(saved.assets.find((a: { kind: string }) => a.kind === 'object').relativePath).toMatch(/^assets\//);
    await closeStudio();

    const again = await openStudio();
    expect(await statusLine(again)).toBe('Resumed Orivex Studio Showcase');
    await showScene(again, 'earth');
    await again.waitFor(`document.querySelector('[data-testid="panorama-view"][data-ready="true"]')`, 30_000);
    expect(await again.execute<string>(`return document.querySelector('[data-testid="panorama-view"]').dataset.source;`)).toBe('media');
    writeFileSync(join(screenshotDir, 'editor-desktop-sample-import.png'), await again.screenshot());
  });

  it('refuses a PDF named like a photo without writing a file', async () => {
    const s = session ?? (await openStudio());
    const folder = join(projectsRoot, projectFolders()[0]);
    const before = readdirSync(join(folder, 'assets'));
    await importPanoramas(s, [{ name: 'notaphoto.jpg', type: 'image/jpeg', bytes: readFileSync(PDF_PATH!) }]);
    expect(await statusLine(s)).toBe('Could not import notaphoto.jpg - the file is not a readable picture');
    expect(readdirSync(join(folder, 'assets'))).toEqual(before);
    expect(await s.execute<string[]>(`return window.__orivexEditor.getState().document.scenes.map((scene) => scene.name);`)).not.toContain('notaphoto');
  });

  it('shows the failure card for a photo whose file is gone and stops the export', async () => {
    await closeStudio();
    const folder = join(projectsRoot, projectFolders()[0]);
    const photo = readdirSync(join(folder, 'assets')).find((name) => name.endsWith('-earth.jpg'))!;
    unlinkSync(join(folder, 'assets', photo));

    const s = await openStudio();
    await showScene(s, 'earth');
    await s.waitFor(`document.querySelector('[data-testid="panorama-error"]')`, 30_000);
    expect(await s.execute<string>(`return document.querySelector('[data-testid="panorama-error"] strong').textContent;`)).toBe('Panorama could not be displayed');
    writeFileSync(join(screenshotDir, 'editor-desktop-panorama-failed.png'), await s.screenshot());

    await s.execute(`document.querySelector('nav button[title="Export"]').click();`);
    await s.waitFor(`[...document.querySelectorAll('.alert li')].some((li) => li.textContent === 'Scene "earth" has a 360° photo that is missing or cannot be read - reassign it before exporting')`);
    expect(await s.execute<boolean>(`return [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Build export')).disabled;`)).toBe(true);
  });
});
