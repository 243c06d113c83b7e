// The publication's file list: its paths, its lazy reads from every kind of asset source, and the
// road from a prepared tour to a published one on the real tours service.

import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { TourDocument } from '../model.ts';
import type { PlayerGenerator, PreparedTour } from '../export/assemble.ts';
import { emptyPluginProvider } from '../export/plugins.ts';
import { tourFiles } from './fileList.ts';
import { publishingRequest } from './request.ts';
import { startToursService, toursBinaryBuilt } from './testService.ts';
import { uploadTour, type ServiceLimits } from './upload.ts';

// The export's pure generator seam, answering a page that names what it was asked for.
const generator: PlayerGenerator = {
  createStandaloneTourPlayer: (project, options) => `<!doctype html><title>${project.name} – Café</title>${JSON.stringify(options)}`,
  exportReadyProject: (project) => project,
  packagedAssetFileName: (asset) => `${asset.id}-${asset.name}`,
};

let files: Server;
let base = '';
const fileRequests: string[] = [];

beforeAll(async () => {
  files = createServer((request, response) => {
    fileRequests.push(request.url ?? '');
    const found = { '/disk/p/assets/b-clip.mp4': 'clip bytes', '/object/e': 'object bytes' }[request.url ?? ''];
    response.writeHead(found ? 200 : 404).end(found ?? 'missing');
  });
  await new Promise<void>((done) => files.listen(0, '127.0.0.1', done));
  base = `http://127.0.0.1:${(files.address() as AddressInfo).port}`;
});
afterAll(() => new Promise((done) => files.close(done)));

function preparedTour(): PreparedTour {
  const document: TourDocument = {
    ...createTourDocument('Lobby'),
    assets: [
      { id: 'a', name: 'pano.jpg', kind: 'panorama', relativePath: 'assets/a', dataUrl: 'data:image/jpeg;base64,QUJD' },
      { id: 'b', name: 'clip.mp4', kind: 'video', relativePath: 'assets/b', filePath: '/p/assets/b-clip.mp4', objectUrl: `${base}/object/unused` },
      { id: 'c', name: 'gone.jpg', kind: 'image', relativePath: 'assets/c' },
      { id: 'd', name: 'moved.jpg', kind: 'image', relativePath: 'assets/d', filePath: '/p/assets/moved.jpg' },
      { id: 'e', name: 'dropped.jpg', kind: 'image', relativePath: 'assets/e', filePath: 'C:\\Tours\\e.jpg', objectUrl: `${base}/object/e` },
    ],
  };
  return { document, panoramaVariants: {}, sceneThumbnails: {}, generator, provider: emptyPluginProvider };
}

const onDisk = (path: string) => `${base}/disk${path}`;

describe('publication file list', () => {
  it('lists the page and every packaged asset, reading nothing until asked', async () => {
    fileRequests.length = 0;
    const list = tourFiles(preparedTour(), true, (path) => (path.startsWith('/') ? onDisk(path) : ''));
    expect(list.map((file) => [file.path, file.name])).toEqual([
      ['index.html', undefined],
      ['assets/a-pano.jpg', 'pano.jpg'],
      ['assets/b-clip.mp4', 'clip.mp4'],
      ['assets/d-moved.jpg', 'moved.jpg'],
      ['assets/e-dropped.jpg', 'dropped.jpg'],
    ]);
    expect(fileRequests).toEqual([]);

    const page = await (await list[0].read()).text();
    expect(page).toBe('<!doctype html><title>Lobby – Café</title>{"includeVrSync":false,"removeBranding":true,"sceneThumbnails":{},"panoramaVariants":{}}');
    expect(await (await list[1].read()).text()).toBe('ABC');
    expect(await (await list[2].read()).text()).toBe('clip bytes');
    await expect(list[3].read()).rejects.toThrow("Couldn't read moved.jpg");
    expect(await (await list[4].read()).text()).toBe('object bytes');
    expect(fileRequests).toEqual(['/disk/p/assets/b-clip.mp4', '/disk/p/assets/moved.jpg', '/object/e']);
  });

  it('falls back to the in-memory address without a host, and says when there is no source at all', async () => {
    const prepared = preparedTour();
    const list = tourFiles(prepared, false, null);
    await expect(list[2].read()).rejects.toThrow("Couldn't read clip.mp4");
    await expect(list[3].read()).rejects.toThrow('moved.jpg has no file to upload');
    expect(await (await list[4].read()).text()).toBe('object bytes');
    expect(await (await list[0].read()).text()).toContain('"removeBranding":false');
  });
});

describe.skipIf(!toursBinaryBuilt)('a prepared tour on the tours service', () => {
  it('is served at its link exactly as listed', async () => {
    const service = await startToursService();
    try {
      const { limits } = await publishingRequest<{ limits: ServiceLimits }>(service.server, 'GET', '/status');
      const created = await publishingRequest<{ tourId: string; ownerKey: string; url: string }>(service.server, 'POST', '/tours', {
        json: { title: 'Lobby', slug: 'lobby', installId: 'no-storage-install', addCode: true },
      });
      const prepared = preparedTour();
      prepared.document = { ...prepared.document, assets: prepared.document.assets.filter((asset) => ['a', 'b'].includes(asset.id)) };
      const list = tourFiles(prepared, false, onDisk);
      const info = await uploadTour({ server: service.server, ...created }, 'Lobby', list, limits);
      expect(info.status).toBe('live');
      const page = await fetch(created.url);
      expect(page.headers.get('content-type')).toBe('text/html; charset=utf-8');
      expect(await page.text()).toBe(await (await list[0].read()).text());
      expect(await (await fetch(`${created.url}assets/b-clip.mp4`)).text()).toBe('clip bytes');
      expect((await fetch(`${created.url}assets/b-clip.mp4`)).headers.get('content-type')).toBe('video/mp4');
    } finally {
      await service.stop();
    }
  }, 20_000);
});
