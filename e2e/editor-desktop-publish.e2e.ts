// Publishing from the studio window against the real tours service on loopback: a photo imported
// into the sample (read back from disk through the host's file addresses), the owner key in the real
// credential store (GNOME keyring on its own session bus) and nowhere else, the link opens, an update
// sends only the changed page, taking the tour offline stops the link and publishing again brings it
// back. It drives the test build of the window, whose page may fetch from a tours service on loopback
// (the shipped window's page only from the build's own service); the page is pointed at it through its
// setting (the meta element) before the Export page first asks for it.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { desktopSessionForFile, repoRoot, studioBinary } from './desktopSession.ts';
import { makeEquirectJpeg } from './playerPictures.ts';
import { startToursService, toursBinaryBuilt, type RunningService } from '../editor/src/publish/testService.ts';

/**
 * The window's page may fetch only from the tours service the program was built for, so the test drives
 * the test build of the window, whose page publishes to a service on loopback at the port the build
 * was configured with.
 */
const testWindow = join(studioBinary, '..', 'orivex-studio-window-test-tours');
function builtToursPort(): number | null {
  const cache = join(studioBinary, '..', 'CMakeCache.txt');
  const port = existsSync(cache) ? /^ORIVEX_TEST_TOURS_PORT:STRING=(\d+)$/m.exec(readFileSync(cache, 'utf8'))?.[1] : undefined;
  return port ? Number(port) : null;
}

const toursPort = builtToursPort();
const ready = existsSync(testWindow) && toursBinaryBuilt && toursPort !== null;
if (!ready) {
  console.warn(
    'Skipping publishing from the studio window: it needs build/orivex-studio-window-test-tours and build/orivex-tours ' +
      '(a build with the unit tests).',
  );
}

const EARTH_PATH = '/usr/share/xplanet/images/earth.jpg';
const earthBytes = () => (existsSync(EARTH_PATH) ? readFileSync(EARTH_PATH) : makeEquirectJpeg('A', 2048, 1024));
const screenshotDir = join(repoRoot, 'e2e', 'screenshots');

describe.skipIf(!ready)('publishing from the studio window', () => {
  const session = desktopSessionForFile(undefined, testWindow);
  let service: RunningService;

  beforeAll(async () => {
    service = await startToursService([], toursPort!);
    mkdirSync(screenshotDir, { recursive: true });
  });
  afterAll(async () => service?.stop());

  /** Polls a page expression until it is true. */
  async function waitFor(expression: string, timeoutMs = 120_000): Promise<void> {
    const end = Date.now() + timeoutMs;
    while (!(await session.execute<boolean>(`return Boolean(${expression});`))) {
      if (Date.now() > end) throw new Error(`waited in vain for ${expression}`);
      await new Promise((r) => setTimeout(r, 200));
    }
  }
  const panelState = (state: string) => `document.querySelector('[data-testid="publish-panel"][data-state="${state}"]')`;
  const noProgress = `!document.querySelector('[data-testid="publish-progress"]')`;
  const statusLine = () => session.execute<string>(`return document.querySelector('[data-testid="status-line"]').textContent;`);
  const findButton = `[...document.querySelectorAll(arguments[0] + ' button')].find((b) => b.textContent.trim() === arguments[1])`;
  /** Clicks the button once it is there and enabled. */
  async function clickButton(scope: string, label: string): Promise<void> {
    const end = Date.now() + 60_000;
    while (!(await session.execute<boolean>(`const b = ${findButton}; return Boolean(b && !b.disabled);`, scope, label))) {
      if (Date.now() > end) {
        const shown = await session.execute<string>(`return document.querySelector('[data-testid="publish-panel"]')?.textContent ?? '';`);
        writeFileSync(join(screenshotDir, 'publish-desktop-failure.png'), Buffer.from((await session.request('GET', '/screenshot')) as string, 'base64'));
        throw new Error(`no enabled button ${label}; the panel shows: ${shown}`);
      }
      await new Promise((r) => setTimeout(r, 200));
    }
    await session.execute(`${findButton}.click();`, scope, label);
  }
  const puts = async () => (await service.takeLog()).filter((r) => r.method === 'PUT').length;

  it('publishes, keeps the key in the credential store only, updates, takes offline and brings the tour back', async () => {
    await waitFor(`document.documentElement.dataset.editorReady === 'true'`, 60_000);
    await session.execute(`document.querySelector('meta[name="orivex-tours-service"]').content = arguments[0];`, service.server);
    await session.run(
      `const bytes = Uint8Array.from(atob(args[0]), (c) => c.charCodeAt(0));
       await window.__orivexImportPanoramas([new File([bytes], 'earth.jpg', { type: 'image/jpeg' })]);
       const editor = window.__orivexEditor;
       editor.commit({ ...editor.getState().document, name: 'Desk Tour' }, 'Renamed tour');`,
      earthBytes().toString('base64'),
    );
    // The photo lives in the project folder now: the publication reads it from the disk.
    expect(await session.execute<string>(`return window.__orivexEditor.getState().document.assets.find((a) => a.name === 'earth.jpg').filePath || '';`)).not.toBe('');

    await session.execute(`document.querySelector('nav button[title="Export"]').click();`);
    await waitFor(panelState('new'));
    await session.execute(`document.querySelector('.consent input').click();`);
    await service.takeLog();
    await clickButton('[data-testid="publish-panel"]', 'Publish tour');
    await waitFor(`${panelState('live')} && ${noProgress}`);
    expect(await statusLine()).toBe('Your tour is online');
    expect(await puts()).toBeGreaterThan(1);
    const shot = (await session.request('GET', '/screenshot')) as string;
    writeFileSync(join(screenshotDir, 'publish-desktop-live.png'), Buffer.from(shot, 'base64'));

    const record = await session.run<{ url: string; tourId: string; server: string; kept: string; key: string | null }>(
      `const editor = window.__orivexEditor;
       const { url, tourId, server } = editor.getState().document.publish;
       const key = await window.orivexHost.credentials.get('com.orivexstudio.studio.publish:' + server, tourId);
       return { url, tourId, server, key, kept: JSON.stringify({ storage: { ...localStorage }, document: editor.getState().document }) };`,
    );
    expect(record.key).toMatch(/\S{16,}/);
    expect(record.kept).not.toContain(record.key);
    const visitor = await fetch(record.url);
    expect(visitor.status).toBe(200);
    expect(await visitor.text()).toContain('<title>Desk Tour</title>');

    // Saved: the project file on disk does not carry the key either.
    expect(await session.run<boolean>(`return window.__orivexEditor.files.save();`)).toBe(true);
    const projectPath = await session.execute<string>(`return window.__orivexEditor.getState().projectPath;`);
    const folder = join(projectPath, '..');
    const saved = readdirSync(folder).filter((name) => name.endsWith('.json')).map((name) => readFileSync(join(folder, name), 'utf8'));
    expect(saved.join('')).toContain(record.tourId);
    expect(saved.join('')).not.toContain(record.key!);

    // An edit: only the page is sent again.
    await session.execute(`const e = window.__orivexEditor; e.commit({ ...e.getState().document, name: 'Desk Tour, updated' }, 'Renamed tour');`);
    await waitFor(`document.querySelector('.publish-card .note')`);
    await clickButton('[data-testid="publish-panel"]', 'Update tour');
    await waitFor(`${panelState('live')} && ${noProgress} && document.querySelector('[data-testid="status-line"]').textContent === 'Tour updated - same link'`);
    expect(await puts()).toBe(1);
    expect(await (await fetch(record.url)).text()).toContain('<title>Desk Tour, updated</title>');

    // Offline after the confirmation, then back with the next publication.
    await clickButton('[data-testid="share-area"]', 'Take offline');
    await waitFor(`document.querySelector('.modal')`);
    expect(await session.execute<string>(`return document.querySelector('.modal-message').textContent;`)).toBe(
      `${record.url} will stop working until you publish again. The link stays yours.`,
    );
    await clickButton('.modal', 'Take offline');
    await waitFor(panelState('offline'));
    expect((await fetch(record.url)).status).toBe(410);
    await clickButton('[data-testid="publish-panel"]', 'Publish again');
    await waitFor(`${panelState('live')} && ${noProgress}`);
    expect((await fetch(record.url)).status).toBe(200);
    expect(await puts()).toBe(0);
  });
});
