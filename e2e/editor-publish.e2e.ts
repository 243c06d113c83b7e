// Publishing from the editor in Chromium (browser mode) against the real tours service on loopback,
// through the Export page's panel: publish a tour with a real photo and open its link, share it (copy,
// WhatsApp, embed code, the QR code read back with zbarimg), update it after an edit (only the changed
// file is sent), take it offline (the link stops) and publish again (the link is back). Faults: a 503
// for a while on an upload, the service going away mid-upload and coming back (the publication
// resumes with the next reconnect, sending only what is missing), a refused key (403) and a removed
// tour (410) shown with the service's words. The editor is built with the service's address in its
// page setting, as a build for a self-hosted service would be.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { editorDist, launchChromium, screenshotDir, serveFolder } from './editorSupport.ts';
import { makeEquirectJpeg } from './playerPictures.ts';
import { startToursService, TOURS_BINARY, toursBinaryBuilt, type RunningService } from '../editor/src/publish/testService.ts';
import { RECONNECT_INTERVAL_MS } from '../editor/src/publish/controller.ts';

if (!toursBinaryBuilt) console.warn(`Skipping publishing from the editor: ${TOURS_BINARY} is not built (make native).`);

const EARTH_PATH = '/usr/share/xplanet/images/earth.jpg';
const earthBytes = () => (existsSync(EARTH_PATH) ? readFileSync(EARTH_PATH) : makeEquirectJpeg('A', 2048, 1024));

let service: RunningService;
let site: { url: string; close: () => Promise<void> };
let siteFolder: string;
let browser: Browser;
let context: BrowserContext;
let page: Page;

/** editor/dist with the tours service's address as the page's setting. */
function editorFor(server: string): string {
  const folder = mkdtempSync(join(tmpdir(), 'orivex-publish-editor-'));
  for (const entry of readdirSync(editorDist)) {
    if (entry !== 'index.html') symlinkSync(join(editorDist, entry), join(folder, entry));
  }
  const page = readFileSync(join(editorDist, 'index.html'), 'utf8');
  const configured = page.replace(/(<meta name="orivex-tours-service" content=")[^"]*(")/, `$1${server}$2`);
  if (configured === page) throw new Error('editor/index.html has no tours service setting');
  writeFileSync(join(folder, 'index.html'), configured);
  return folder;
}

beforeAll(async () => {
  if (!toursBinaryBuilt) return;
  if (!existsSync(join(editorDist, 'index.html'))) throw new Error('editor/dist is missing: run npm run build first');
  mkdirSync(screenshotDir, { recursive: true });
  service = await startToursService();
  siteFolder = editorFor(service.server);
  site = await serveFolder(siteFolder);
  browser = await launchChromium();
  context = await browser.newContext({ viewport: { width: 1280, height: 1000 }, acceptDownloads: true });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url });
  page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  // The page's clock: the test moves it on to the next reconnect instead of waiting for it.
  await page.clock.install();
  await page.goto(site.url);
  await page.waitForSelector('html[data-editor-ready="true"]', { timeout: 30_000 });
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
  await service?.stop();
  if (siteFolder) rmSync(siteFolder, { recursive: true, force: true });
});

const panel = () => page.locator('[data-testid="publish-panel"]');
const panelState = () => panel().getAttribute('data-state');
const statusLine = () => page.textContent('[data-testid="status-line"]');
const blobPuts = (log: Array<{ method: string; path: string }>) => log.filter((r) => r.method === 'PUT').map((r) => r.path.split('/').pop());

async function waitForState(state: string, timeout = 60_000): Promise<void> {
  await page.waitForSelector(`[data-testid="publish-panel"][data-state="${state}"]`, { timeout });
}

/** Waits until no publication runs (the main button is back) and answers the status line. */
async function publicationDone(): Promise<string | null> {
  await page.waitForSelector('[data-testid="publish-progress"]', { state: 'detached', timeout: 120_000 });
  return statusLine();
}

async function shot(name: string): Promise<void> {
  await panel().screenshot({ path: join(screenshotDir, name) });
}

/** An edit of the document through the session, as any editing operation commits it. */
async function renameTour(name: string): Promise<void> {
  await page.evaluate((name) => {
    const editor = (window as unknown as { __orivexEditor: { getState(): { document: object }; commit(d: object, m: string): void } }).__orivexEditor;
    editor.commit({ ...editor.getState().document, name }, 'Renamed tour');
  }, name);
}

/** Opens another page of the editor and comes back: the panel asks the service again on opening. */
async function reopenExportPage(): Promise<void> {
  await page.click('nav button[title="Scenes"]');
  await page.click('nav button[title="Export"]');
  await page.waitForSelector('[data-testid="publish-panel"]');
}

async function visitorStatus(url: string): Promise<number> {
  return (await fetch(url)).status;
}

async function decodeQr(file: string): Promise<string> {
  return execFileSync('zbarimg', ['--raw', '-q', file], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim();
}

describe.skipIf(!toursBinaryBuilt)('publishing from the editor (browser)', () => {
  let url = '';
  /** Every content the service received so far. */
  const stored = new Set<string>();

  it('publishes a tour with a real photo, and the link opens it', async () => {
    await page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const importer = (window as unknown as { __orivexImportPanoramas: (f: File[]) => Promise<void> }).__orivexImportPanoramas;
      await importer([new File([bytes], 'earth.jpg', { type: 'image/jpeg' })]);
    }, earthBytes().toString('base64'));
    await renameTour('Harbour Museum');
    await page.click('nav button[title="Export"]');
    await waitForState('new');
    await page.waitForSelector('[data-testid="publish-panel"] button:has-text("Publish tour")');
    expect(await panel().locator('h2').textContent()).toBe('Get a link to your tour');
    expect(await panel().locator('.link-input').textContent()).toContain(`${new URL(service.server).host}/`);
    expect(await panel().locator('.link-input input').inputValue()).toBe('harbour-museum');
    const publishButton = panel().locator('button:has-text("Publish tour")');
    expect(await publishButton.isDisabled()).toBe(true);
    await panel().locator('.consent input').check();
    expect(await publishButton.isDisabled()).toBe(false);
    await shot('publish-new.png');

    await service.takeLog();
    await publishButton.click();
    await waitForState('live');
    expect(await publicationDone()).toBe('Your tour is online');
    expect(await panel().locator('h2').textContent()).toBe('Your tour is online');
    url = await panel().locator('.share-link input').inputValue();
    expect(url).toMatch(new RegExp(`^${service.server}/harbour-museum-[a-z0-9]{5}/$`));
    const sent = blobPuts(await service.takeLog());
    expect(sent.length).toBeGreaterThan(1);
    sent.forEach((hash) => stored.add(hash!));

    // A browser forgets the owner key: the editor says so and offers to keep it; "Not now" keeps nothing.
    const ask = page.locator('.modal[role="dialog"]');
    await ask.waitFor();
    expect(await ask.locator('#modal-title').textContent()).toBe('Keep the key to this tour?');
    await page.screenshot({ path: join(screenshotDir, 'publish-owner-key.png') });
    await ask.locator('button:has-text("Not now")').click();
    await ask.waitFor({ state: 'detached' });

    // The owner key is nowhere the page keeps things.
    const kept = await page.evaluate(() => {
      const editor = (window as unknown as { __orivexEditor: { getState(): { document: { publish: object } } } }).__orivexEditor;
      return JSON.stringify({ storage: { ...localStorage }, publish: editor.getState().document.publish });
    });
    expect(kept).not.toMatch(/ownerKey/i);
    expect(kept).toContain(url);
    await shot('publish-live.png');

    const visitor = await context.newPage();
    await visitor.goto(url);
    await visitor.waitForFunction(() => document.querySelector('#loading')?.hasAttribute('hidden') || getComputedStyle(document.querySelector('#loading')!).display === 'none', undefined, {
      timeout: 60_000,
    });
    expect(await visitor.title()).toBe('Harbour Museum');
    await visitor.screenshot({ path: join(screenshotDir, 'publish-visitor.png') });
    await visitor.close();
  });

  it('shares the link: copy, WhatsApp, embed code and a QR code that reads back as the link', async () => {
    await panel().locator('button:has-text("Copy link")').click();
    await page.waitForSelector('[data-testid="share-area"] button:has-text("Copied")');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(url);

    const opened = context.waitForEvent('page');
    await panel().locator('.share-link button:has-text("Open")').click();
    const tourPage = await opened;
    await tourPage.waitForLoadState();
    // The player writes the open scene into the address's fragment as soon as it has one: the link
    // opened is the address before it.
    expect(tourPage.url().split('#')[0]).toBe(url);
    expect(await tourPage.title()).toBe('Harbour Museum');
    await tourPage.close();

    await context.route('https://wa.me/**', (route) => route.fulfill({ status: 200, contentType: 'text/html', body: '<title>chat</title>' }));
    const chat = context.waitForEvent('page');
    await panel().locator('.share-card:has-text("WhatsApp")').click();
    const chatPage = await chat;
    await chatPage.waitForLoadState();
    expect(new URL(chatPage.url()).searchParams.get('text')).toBe(`Harbour Museum - take the virtual tour: ${url}`);
    await chatPage.close();

    await panel().locator('.share-card:has-text("Embed code")').click();
    await page.waitForSelector('.share-card:has-text("Copied")');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
      `<iframe src="${url}" width="100%" height="600" style="border:0;border-radius:12px" allow="fullscreen; xr-spatial-tracking; gyroscope; accelerometer" allowfullscreen></iframe>`,
    );

    await panel().locator('.share-card:has-text("QR code")').click();
    const qr = page.locator('[data-testid="qr-code"]');
    const drawn = join(screenshotDir, 'publish-qr-svg.png');
    await qr.screenshot({ path: drawn });
    expect(await decodeQr(drawn)).toBe(url);
    const download = page.waitForEvent('download');
    await panel().locator('button:has-text("Download PNG")').click();
    const png = await download;
    const slug = new URL(url).pathname.replaceAll('/', '');
    expect(png.suggestedFilename()).toBe(`${slug}-qr-code.png`);
    const pngPath = join(screenshotDir, 'publish-qr-download.png');
    await png.saveAs(pngPath);
    expect(await decodeQr(pngPath)).toBe(url);
    await shot('publish-share-qr.png');
  });

  it('updates the tour after an edit sending only the changed page, takes it offline and brings it back', async () => {
    await renameTour('Harbour Museum, east wing');
    await page.waitForSelector('.publish-card .note:has-text("You\'ve made changes since publishing.")');
    await service.takeLog();
    await panel().locator('button:has-text("Update tour")').click();
    expect(await publicationDone()).toBe('Tour updated - same link');
    const changed = blobPuts(await service.takeLog());
    expect(changed).toHaveLength(1);
    changed.forEach((hash) => stored.add(hash!));
    expect(await (await fetch(url)).text()).toContain('<title>Harbour Museum, east wing</title>');

    await panel().locator('button:has-text("Take offline")').click();
    await page.waitForSelector('.modal h2:has-text("Take this tour offline?")');
    expect(await page.textContent('.modal-message')).toBe(`${url} will stop working until you publish again. The link stays yours.`);
    await page.click('.modal button:has-text("Take offline")');
    await waitForState('offline');
    expect(await statusLine()).toBe('Tour taken offline');
    expect(await visitorStatus(url)).toBe(410);
    await shot('publish-offline.png');

    await panel().locator('button:has-text("Publish again")').click();
    await waitForState('live');
    expect(await publicationDone()).toBe('Tour updated - same link');
    expect(await visitorStatus(url)).toBe(200);
  });

  it('retries an upload the service answers 503 for a while', async () => {
    await renameTour('Harbour Museum, west wing');
    let armed = false;
    await page.route('**/blobs/**', async (route) => {
      if (!armed) {
        armed = true;
        await service.armFaults({ unavailable: 2 });
      }
      await route.continue();
    });
    await service.takeLog();
    await panel().locator('button:has-text("Update tour")').click();
    // Refused twice, then taken: the retries wait 1 s and 4 s.
    expect(await publicationDone()).toBe('Tour updated - same link');
    await page.unroute('**/blobs/**');
    const sent = blobPuts(await service.takeLog());
    expect(sent).toHaveLength(3);
    expect(new Set(sent).size).toBe(1);
    sent.forEach((hash) => stored.add(hash!));
  });

  it('resumes by itself when the service comes back after going away mid-upload', async () => {
    await page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const importer = (window as unknown as { __orivexImportPanoramas: (f: File[]) => Promise<void> }).__orivexImportPanoramas;
      await importer([new File([bytes], 'dock.jpg', { type: 'image/jpeg' })]);
    }, makeEquirectJpeg('B', 1024, 512).toString('base64'));
    await page.click('nav button[title="Export"]');
    // The service goes away when the second content is on its way; the first one has arrived.
    const attempted: string[] = [];
    await page.route('**/blobs/**', async (route) => {
      const hash = route.request().url().split('/').pop()!;
      if (!attempted.includes(hash)) attempted.push(hash);
      if (attempted.length === 2 && hash === attempted[1]) await service.kill();
      await route.continue();
    });
    await service.takeLog();
    await panel().locator('button:has-text("Update tour")').click();
    await page.waitForSelector('[data-testid="publish-notice"]:has-text("Upload paused: no internet connection.")', { timeout: 60_000 });
    expect(await panel().locator('[data-testid="publish-notice"]').textContent()).toContain(
      "Upload paused: no internet connection. It continues by itself when you're back online. Files already sent won't be sent again.",
    );
    expect(await panel().locator('button:has-text("Update tour")').isDisabled()).toBe(true);
    await shot('publish-paused.png');
    await page.unroute('**/blobs/**');

    await service.restart();
    // The next reconnect is due 20 s after the last one: the page's clock is moved there.
    await page.clock.fastForward(RECONNECT_INTERVAL_MS);
    await page.waitForSelector('[data-testid="publish-notice"]', { state: 'detached', timeout: 60_000 });
    expect(await publicationDone()).toBe('Tour updated - same link');
    const resent = blobPuts(await service.takeLog()).map(String);
    // Only what the service lacks: not the content that arrived before it went away, nothing stored before, nothing twice.
    expect(resent).not.toContain(attempted[0]);
    expect(resent).toContain(attempted[1]);
    expect(resent.filter((hash) => stored.has(hash))).toEqual([]);
    expect(new Set(resent).size).toBe(resent.length);
    expect(await panelState()).toBe('live');
  });

  it("shows a refused key and a removed tour with the service's words, without the share area", async () => {
    const account = await page.evaluate(() => {
      const editor = (window as unknown as { __orivexEditor: { getState(): { document: { publish: { server: string; tourId: string } } } } }).__orivexEditor;
      const { server, tourId } = editor.getState().document.publish;
      return { service: `com.orivexstudio.studio.publish:${server}`, tourId };
    });
    const setKey = (key: string | null) =>
      page.evaluate(async ({ account, key }) => {
        const credentials = (window as unknown as { __orivexEditor: { credentials: { get(s: string, a: string): Promise<string | null>; set(s: string, a: string, k: string): Promise<void> } } }).__orivexEditor.credentials;
        const before = await credentials.get(account.service, account.tourId);
        if (key !== null) await credentials.set(account.service, account.tourId, key);
        return before;
      }, { account, key });
    const ownerKey = await setKey('f'.repeat(64));
    await reopenExportPage();
    await page.waitForSelector('[data-testid="publish-panel"] [role="alert"]:has-text("This key does not belong to this tour.")');
    expect(await panel().locator('[data-testid="share-area"]').count()).toBe(0);
    await shot('publish-warning-403.png');

    await setKey(ownerKey);
    execFileSync(TOURS_BINARY, ['--data', service.data, '--remove-tour', account.tourId, '--reason', 'This tour was removed after a report.']);
    await reopenExportPage();
    await page.waitForSelector('[data-testid="publish-panel"] [role="alert"]:has-text("This tour was removed after a report.")');
    expect(await panel().locator('[data-testid="share-area"]').count()).toBe(0);
    expect(await visitorStatus(url)).toBe(410);
    await shot('publish-warning-410.png');
  });
  it('finishes a first publication cut off at its last step, after the next reconnect, sending nothing again', async () => {
    const fresh = await context.newPage();
    await fresh.clock.install();
    await fresh.goto(site.url);
    await fresh.waitForSelector('html[data-editor-ready="true"]', { timeout: 30_000 });
    await fresh.evaluate(() => localStorage.clear());
    await fresh.evaluate(() => {
      const editor = (window as unknown as { __orivexEditor: { getState(): { document: object }; commit(d: object, m: string): void } }).__orivexEditor;
      editor.commit({ ...editor.getState().document, id: 'second-tour', name: 'Boat House' }, 'Renamed tour');
    });
    await fresh.click('nav button[title="Export"]');
    const freshPanel = fresh.locator('[data-testid="publish-panel"]');
    await fresh.waitForSelector('[data-testid="publish-panel"][data-state="new"]');
    await fresh.locator('.option-row:has-text("Optimize panoramas") input').uncheck();
    await freshPanel.locator('.consent input').check();
    await fresh.route('**/api/v1/tours/*/publish', (route) => route.abort('connectionrefused'));
    await service.takeLog();
    await freshPanel.locator('button:has-text("Publish tour")').click();
    await fresh.waitForSelector('[data-testid="publish-notice"]:has-text("Upload paused")', { timeout: 120_000 });
    await fresh.waitForSelector('[data-testid="publish-panel"][data-state="unfinished"]');
    expect(await freshPanel.locator('h2').textContent()).toBe('Almost there: finish publishing');
    expect(await freshPanel.locator('p.muted').first().textContent()).toMatch(/\/boat-house-[a-z0-9]{5} is reserved for you\. It starts working when the upload finishes\.$/);
    expect(await freshPanel.locator('button:has-text("Finish publishing")').isDisabled()).toBe(true);
    expect(await freshPanel.locator('[data-testid="share-area"]').count()).toBe(0);
    expect(blobPuts(await service.takeLog()).length).toBeGreaterThan(0);
    await freshPanel.screenshot({ path: join(screenshotDir, 'publish-unfinished.png') });

    await fresh.unroute('**/api/v1/tours/*/publish');
    await fresh.clock.fastForward(RECONNECT_INTERVAL_MS);
    await fresh.waitForSelector('[data-testid="publish-panel"][data-state="live"]', { timeout: 120_000 });
    await fresh.waitForSelector('[data-testid="publish-progress"]', { state: 'detached', timeout: 120_000 });
    expect(await fresh.textContent('[data-testid="status-line"]')).toBe('Your tour is online');
    const log = await service.takeLog();
    expect(blobPuts(log)).toEqual([]);
    expect(log.filter((r) => r.method === 'POST' && r.path === '/api/v1/tours')).toEqual([]);
    await fresh.close();
  });

  it('stops asking an unreachable service once the Export page is closed', async () => {
    const fresh = await context.newPage();
    await fresh.clock.install();
    const statusCalls: string[] = [];
    await fresh.route((address) => address.pathname.endsWith('/api/v1/status'), (route) => {
      statusCalls.push(route.request().url());
      return route.abort('connectionrefused');
    });
    await fresh.goto(site.url);
    await fresh.waitForSelector('html[data-editor-ready="true"]', { timeout: 30_000 });
    await fresh.click('nav button[title="Export"]');
    await fresh.waitForSelector('[data-testid="publish-notice"]:has-text("No internet connection.")');
    // While the panel is shown, the service is asked again every interval.
    await fresh.clock.fastForward(RECONNECT_INTERVAL_MS);
    await expect.poll(() => statusCalls.length).toBe(2);
    await fresh.click('nav button[title="Scenes"]');
    await fresh.waitForSelector('[data-testid="publish-panel"]', { state: 'detached' });
    await fresh.clock.fastForward(RECONNECT_INTERVAL_MS * 3);
    // A request of the test's own comes after any the page made meanwhile: it marks the end of the count.
    const statusAddress = new URL(statusCalls[0]!);
    statusAddress.search = '?probe';
    await fresh.evaluate((address) => fetch(address).catch(() => undefined), statusAddress.href);
    expect(statusCalls.map((call) => new URL(call).search)).toEqual(['', '', '?probe']);
    await fresh.close();
  });
});
