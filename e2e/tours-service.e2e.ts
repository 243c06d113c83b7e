// The publishing client in Chromium against the real tours service on loopback: the page (served from
// its own origin, as the editor is) creates a tour, uploads with preflighted PUTs and publishes; the
// published link opens in the browser with its picture; a second publication sends only the changed
// file; taking the tour offline makes the link answer 410, publishing again brings it back.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'esbuild';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, screenshotDir, serveFolder } from './editorSupport.ts';
import { makeEquirectJpeg } from './playerPictures.ts';
import { startToursService, TOURS_BINARY, toursBinaryBuilt, type RunningService } from '../editor/src/publish/testService.ts';

if (!toursBinaryBuilt) console.warn(`Skipping the tours service in Chromium: ${TOURS_BINARY} is not built (make native).`);

let service: RunningService;
let origin: { url: string; close: () => Promise<void> };
let browser: Browser;
let page: Page;

/** The publishing client bundled for the page, as `window.publish`. */
async function clientBundle(): Promise<string> {
  const entry = `
    export { uploadTour } from ${JSON.stringify(resolve('editor/src/publish/upload.ts'))};
    export { publishingRequest, PublishError } from ${JSON.stringify(resolve('editor/src/publish/request.ts'))};
  `;
  const result = await build({ stdin: { contents: entry, resolveDir: process.cwd(), loader: 'ts' }, bundle: true, format: 'iife', globalName: 'publish', write: false });
  return result.outputFiles[0].text;
}

beforeAll(async () => {
  if (!toursBinaryBuilt) return;
  service = await startToursService();
  const folder = mkdtempSync(join(tmpdir(), 'orivex-publish-page-'));
  writeFileSync(join(folder, 'index.html'), '<!doctype html><title>Publishing page</title>');
  writeFileSync(join(folder, 'client.js'), await clientBundle());
  origin = await serveFolder(folder);
  browser = await launchChromium();
  page = await browser.newPage();
  await page.goto(origin.url);
  await page.addScriptTag({ url: `${origin.url}client.js` });
});

afterAll(async () => {
  await browser?.close();
  await origin?.close();
  await service?.stop();
});

interface PageRecord {
  server: string;
  tourId: string;
  ownerKey: string;
  url: string;
}

type Client = typeof import('../editor/src/publish/upload.ts') & typeof import('../editor/src/publish/request.ts');

/** In the page: creates the tour when there is no record yet, then uploads the page and the picture. */
function publishFromPage(record: PageRecord | null, html: string, picture: string) {
  return page.evaluate(
    async ({ server, record, html, picture }) => {
      const client = (window as unknown as { publish: Client }).publish;
      const kept =
        record ??
        {
          server,
          ...(await client.publishingRequest<{ tourId: string; ownerKey: string; url: string }>(server, 'POST', '/tours', {
            json: { title: 'Lobby', slug: 'lobby', installId: 'no-storage-install', addCode: true },
          })),
        };
      const { limits } = await client.publishingRequest<{ limits: { maxFileBytes: number; maxTourBytes: number } }>(server, 'GET', '/status');
      const bytes = Uint8Array.from(atob(picture), (c) => c.charCodeAt(0));
      const files = [
        { path: 'index.html', read: async () => new Blob([html], { type: 'text/html' }) },
        { path: 'assets/lobby.jpg', name: 'Lobby.jpg', read: async () => new Blob([bytes], { type: 'image/jpeg' }) },
      ];
      return { record: kept, info: await client.uploadTour(kept, 'Lobby', files, limits) };
    },
    { server: service.server, record, html, picture },
  );
}

/** In the page: one request to the service; a failure comes back as its message, code and status. */
function requestFromPage(record: PageRecord, method: string, ownerKey: string) {
  return page.evaluate(
    async ({ record, method, ownerKey }) => {
      const client = (window as unknown as { publish: Client }).publish;
      try {
        return await client.publishingRequest<{ status: string }>(record.server, method, `/tours/${record.tourId}`, { ownerKey });
      } catch (error) {
        const e = error as { message: string; code: string; status: number };
        return { message: e.message, code: e.code, status: e.status };
      }
    },
    { record, method, ownerKey },
  );
}

const tourPage = (title: string) =>
  `<!doctype html><meta charset="utf-8"><title>${title}</title><body style="margin:0;font:24px sans-serif">` +
  `<h1 style="margin:16px">${title}</h1><img id="pano" src="assets/lobby.jpg" width="512" height="256"></body>`;

const uploads = (log: Array<{ method: string; path: string }>) => log.filter((request) => request.method === 'PUT');

describe.skipIf(!toursBinaryBuilt)('publishing from a browser page', () => {
  it('publishes, updates, takes offline and brings the tour back at the same link', async () => {
    const picture = makeEquirectJpeg('A', 512, 256).toString('base64');
    const first = await publishFromPage(null, tourPage('Lobby'), picture);
    expect(first.info.status).toBe('live');
    expect(first.info.url).toBe(first.record.url);
    expect(uploads(await service.takeLog())).toHaveLength(2);

    const visitor = await browser.newPage();
    await visitor.goto(first.record.url);
    await visitor.waitForFunction(() => (document.getElementById('pano') as HTMLImageElement | null)?.complete === true);
    expect(await visitor.evaluate(() => (document.getElementById('pano') as HTMLImageElement).naturalWidth)).toBe(512);
    mkdirSync(screenshotDir, { recursive: true });
    await visitor.screenshot({ path: join(screenshotDir, 'published-tour.png') });

    // An update sends only the changed page.
    const update = await publishFromPage(first.record, tourPage('Lobby, renovated'), picture);
    expect(update.info.status).toBe('live');
    expect(uploads(await service.takeLog())).toHaveLength(1);
    await visitor.reload();
    expect(await visitor.textContent('h1')).toBe('Lobby, renovated');

    // Offline: the link stops working; publishing again sends nothing and brings it back.
    expect(await requestFromPage(first.record, 'DELETE', first.record.ownerKey)).toMatchObject({ status: 'offline' });
    expect((await visitor.goto(first.record.url))?.status()).toBe(410);
    expect(await requestFromPage(first.record, 'GET', 'not-the-key')).toEqual({
      message: 'This key does not belong to this tour.',
      code: 'forbidden',
      status: 403,
    });
    await service.takeLog();
    const back = await publishFromPage(first.record, tourPage('Lobby, renovated'), picture);
    expect(back.info.status).toBe('live');
    expect(uploads(await service.takeLog())).toHaveLength(0);
    expect((await visitor.goto(first.record.url))?.status()).toBe(200);
    expect(await visitor.textContent('h1')).toBe('Lobby, renovated');
  });
});
