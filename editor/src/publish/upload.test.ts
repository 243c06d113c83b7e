// The publishing client against the real tours service, started from the built executable on loopback.

import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { PublishProgress } from './progress.ts';
import { OFFLINE_MESSAGE, PublishError, publishingRequest } from './request.ts';
import { startToursService, TOURS_BINARY, toursBinaryBuilt, type RunningService } from './testService.ts';
import { uploadTour, type PublishFile, type ServiceLimits, type UploadTarget } from './upload.ts';

if (!toursBinaryBuilt) console.warn(`Skipping the publishing tests against the tours service: ${TOURS_BINARY} is not built (make native).`);

const file = (path: string, text: string, name?: string): PublishFile => ({ path, name, read: async () => new Blob([text]) });

/** A file whose second read (the upload's) first runs `beforeUpload`. */
function fileArmingOnUpload(path: string, text: string, beforeUpload: () => Promise<void>): PublishFile {
  let reads = 0;
  return {
    path,
    read: async () => {
      reads += 1;
      if (reads === 2) await beforeUpload();
      return new Blob([text]);
    },
  };
}

async function failureOf(promise: Promise<unknown>): Promise<PublishError> {
  const error = await promise.then(() => null, (e: unknown) => e);
  expect(error).toBeInstanceOf(PublishError);
  return error as PublishError;
}

describe.skipIf(!toursBinaryBuilt)('publishing to the tours service', () => {
  let service: RunningService;
  let limits: ServiceLimits;

  beforeAll(async () => {
    service = await startToursService(['--max-file-bytes', '100000', '--max-tour-bytes', '250000']);
    limits = (await publishingRequest<{ limits: ServiceLimits }>(service.server, 'GET', '/status')).limits;
  });
  afterAll(async () => service?.stop());

  async function newTour(slug = 'lobby-tour'): Promise<UploadTarget & { url: string }> {
    const created = await publishingRequest<{ tourId: string; ownerKey: string; url: string }>(service.server, 'POST', '/tours', {
      json: { title: 'Lobby', slug, installId: '0'.repeat(32), addCode: true },
    });
    await service.takeLog();
    return { server: service.server, tourId: created.tourId, ownerKey: created.ownerKey, url: created.url };
  }

  const blobPuts = (log: Array<{ method: string; path: string }>) =>
    log.filter((request) => request.method === 'PUT').map((request) => request.path.split('/').pop());

  it('answers the status and refuses with the service own message and code', async () => {
    expect(limits).toEqual({ maxFileBytes: 100000, maxTourBytes: 250000 });
    const tour = await newTour();
    const refused = await failureOf(publishingRequest(service.server, 'GET', `/tours/${tour.tourId}`, { ownerKey: 'f'.repeat(64) }));
    expect([refused.message, refused.code, refused.status]).toEqual(['This key does not belong to this tour.', 'forbidden', 403]);
    const badName = await failureOf(publishingRequest(service.server, 'POST', '/tours', { json: { slug: 'admin', addCode: true } }));
    expect([badName.message, badName.code, badName.status]).toEqual(['That name is reserved. Try another.', 'invalid_slug', 400]);
  });

  it('sends each content once, publishes, and re-sends only what changed', async () => {
    const tour = await newTour();
    const progress: PublishProgress[] = [];
    const files = [
      file('index.html', '<!doctype html><title>Lobby</title>'),
      file('assets/asset-1-Lobby.jpg', 'lobby picture', 'Lobby.jpg'),
      file('assets/asset-2-Copy.jpg', 'lobby picture', 'Copy.jpg'),
      file('assets/asset-3-Hall.jpg', 'hall picture', 'Hall.jpg'),
    ];
    const info = await uploadTour(tour, 'Lobby', files, limits, { onProgress: (p) => progress.push(p) });
    expect(info.status).toBe('live');
    expect(info.url).toBe(tour.url);
    expect(progress).toEqual([
      { stage: 'checking', done: 1, total: 4 },
      { stage: 'checking', done: 2, total: 4 },
      { stage: 'checking', done: 3, total: 4 },
      { stage: 'checking', done: 4, total: 4 },
      { stage: 'uploading', done: 0, total: 60 },
      { stage: 'uploading', done: 35, total: 60 },
      { stage: 'uploading', done: 48, total: 60 },
      { stage: 'uploading', done: 60, total: 60 },
      { stage: 'finishing' },
    ]);
    expect(blobPuts(await service.takeLog())).toHaveLength(3);
    expect(await (await fetch(tour.url)).text()).toBe('<!doctype html><title>Lobby</title>');
    expect(await (await fetch(`${tour.url}assets/asset-2-Copy.jpg`)).text()).toBe('lobby picture');

    // Unchanged: nothing is sent, the publication still happens.
    progress.length = 0;
    await uploadTour(tour, 'Lobby', files, limits, { onProgress: (p) => progress.push(p) });
    expect(progress).toContainEqual({ stage: 'uploading', done: 0, total: 0 });
    const unchangedLog = await service.takeLog();
    expect(blobPuts(unchangedLog)).toEqual([]);
    expect(unchangedLog.at(-1)).toEqual({ method: 'POST', path: `/api/v1/tours/${tour.tourId}/publish` });

    // One picture changed: only it is sent.
    files[3] = file('assets/asset-3-Hall.jpg', 'hall picture, brighter', 'Hall.jpg');
    await uploadTour(tour, 'Lobby', files, limits);
    expect(blobPuts(await service.takeLog())).toEqual([createHash('sha256').update('hall picture, brighter').digest('hex')]);
    expect(await (await fetch(`${tour.url}assets/asset-3-Hall.jpg`)).text()).toBe('hall picture, brighter');
  });

  it('stops before sending anything when a file or the tour is over the limits, naming the asset', async () => {
    const tour = await newTour();
    const video = { path: 'assets/asset-9-walk.mp4', name: 'Lobby walk.mp4', read: async () => new Blob([new Uint8Array(100 * 1048576)]) };
    const tooLarge = await failureOf(
      uploadTour(tour, 'Lobby', [file('index.html', 'page'), video], { maxFileBytes: 95 * 1048576, maxTourBytes: 500 * 1048576 }),
    );
    expect([tooLarge.message, tooLarge.code]).toEqual([
      '"Lobby walk.mp4" is 100 MB. One file can be at most 95 MB for now. Try a shorter or smaller video.',
      'file_too_large',
    ]);
    const page = { path: 'pages/intro.html', read: async () => new Blob([new Uint8Array(150_000)]) };
    const pageTooLarge = await failureOf(uploadTour(tour, 'Lobby', [page], limits));
    expect(pageTooLarge.message).toBe('"intro.html" is 1 MB. One file can be at most 1 MB for now. Try a shorter or smaller video.');
    const big = (n: number) => ({ path: `assets/${n}.jpg`, name: `${n}.jpg`, read: async () => new Blob([new Uint8Array(90_000 + n)]) });
    const tourTooLarge = await failureOf(uploadTour(tour, 'Lobby', [file('index.html', 'page'), big(1), big(2), big(3)], limits));
    expect([tourTooLarge.message, tourTooLarge.code]).toEqual([
      'This tour is 1 MB. A published tour can be at most 1 MB for now.',
      'tour_too_large',
    ]);
    expect(await service.takeLog()).toEqual([]);
  }, 30_000);

  it('tries a blob again after a 503 or a dropped connection, and gives up after the third failure', async () => {
    const tour = await newTour();
    const twice = fileArmingOnUpload('assets/a.jpg', 'first', () => service.armFaults({ unavailable: 2 }));
    await uploadTour(tour, 'Lobby', [file('index.html', 'page 1'), twice], limits, { retryDelaysMs: [1000, 4000] });
    expect(blobPuts(await service.takeLog())).toHaveLength(4);

    const dropped = fileArmingOnUpload('assets/b.jpg', 'second', () => service.armFaults({ drop: 1 }));
    await uploadTour(tour, 'Lobby', [file('index.html', 'page 2'), dropped], limits, { retryDelaysMs: [10, 10] });
    expect(blobPuts(await service.takeLog())).toHaveLength(3);

    const always = fileArmingOnUpload('index.html', 'page 3', () => service.armFaults({ unavailable: 3 }));
    const gaveUp = await failureOf(uploadTour(tour, 'Lobby', [always], limits, { retryDelaysMs: [10, 10] }));
    expect([gaveUp.code, gaveUp.status]).toEqual(['unavailable', 503]);
    const log = await service.takeLog();
    expect(blobPuts(log)).toHaveLength(3);
    expect(log.some((request) => request.path.endsWith('/publish'))).toBe(false);
    await service.armFaults({});
  }, 20_000);

  it('does not try again when the service refuses the bytes', async () => {
    const tour = await newTour();
    let reads = 0;
    const changing: PublishFile = { path: 'index.html', read: async () => new Blob([reads++ === 0 ? 'hashed bytes' : 'other bytes']) };
    const refused = await failureOf(uploadTour(tour, 'Lobby', [changing], limits, { retryDelaysMs: [10, 10] }));
    expect([refused.code, refused.status]).toEqual(['hash_mismatch', 400]);
    expect(blobPuts(await service.takeLog())).toHaveLength(1);
    expect((await fetch(tour.url)).status).toBe(404);
  });
});

describe('publishing requests without the service', () => {
  it('fails as offline when nothing answers, and reads an answer that is not JSON by its status', async () => {
    const closed = createServer();
    await new Promise<void>((done) => closed.listen(0, '127.0.0.1', done));
    const port = (closed.address() as AddressInfo).port;
    await new Promise((done) => closed.close(done));
    const offline = await failureOf(publishingRequest(`http://127.0.0.1:${port}`, 'GET', '/status'));
    expect([offline.message, offline.code, offline.status]).toEqual([OFFLINE_MESSAGE, 'offline', 0]);

    const proxy = createServer((request, response) => {
      response.writeHead(request.url === '/api/v1/status' ? 502 : 200, { 'Content-Type': 'text/html' });
      response.end('<h1>Bad gateway</h1>');
    });
    await new Promise<void>((done) => proxy.listen(0, '127.0.0.1', done));
    const base = `http://127.0.0.1:${(proxy.address() as AddressInfo).port}/`;
    try {
      const gateway = await failureOf(publishingRequest(base, 'GET', '/status'));
      expect([gateway.message, gateway.code, gateway.status]).toEqual(['The publishing service answered 502.', 'http_error', 502]);
      expect(await publishingRequest(base, 'GET', '/other')).toBeNull();
    } finally {
      await new Promise((done) => proxy.close(done));
    }
  });
});

describe.skipIf(!toursBinaryBuilt)('a publication cut off by the service going away', () => {
  it('fails as offline, and once the service is back sends only what it still lacks', async () => {
    const service = await startToursService();
    try {
      const { limits } = await publishingRequest<{ limits: ServiceLimits }>(service.server, 'GET', '/status');
      const created = await publishingRequest<{ tourId: string; ownerKey: string; url: string }>(service.server, 'POST', '/tours', {
        json: { title: 'Lobby', slug: 'lobby', installId: 'no-storage-install', addCode: true },
      });
      const target = { server: service.server, ...created };
      let goneOnce = false;
      const files = [
        file('index.html', 'page'),
        file('assets/a.jpg', 'first picture'),
        fileArmingOnUpload('assets/b.jpg', 'second picture', async () => {
          if (goneOnce) return;
          goneOnce = true;
          await service.kill();
        }),
        file('assets/c.jpg', 'third picture'),
      ];
      const cut = await failureOf(uploadTour(target, 'Lobby', files, limits, { retryDelaysMs: [10, 10] }));
      expect([cut.code, cut.message]).toEqual(['offline', OFFLINE_MESSAGE]);

      await service.restart();
      await uploadTour(target, 'Lobby', files, limits, { retryDelaysMs: [10, 10] });
      const sent = (await service.takeLog()).filter((request) => request.method === 'PUT').map((request) => request.path.split('/').pop());
      const sha = (text: string) => createHash('sha256').update(text).digest('hex');
      expect(sent).toEqual([sha('second picture'), sha('third picture')]);
      expect(await (await fetch(`${created.url}assets/b.jpg`)).text()).toBe('second picture');
    } finally {
      await service.stop();
    }
  }, 30_000);
});

describe('a blob upload the service fails once with 500', () => {
  it('is sent again, and the publication goes on', async () => {
    const page = 'page';
    const hash = createHash('sha256').update(page).digest('hex');
    const puts: number[] = [];
    const fake = createServer((request, response) => {
      const path = request.url ?? '';
      request.resume();
      request.on('end', () => {
        let status = 200;
        let body: unknown = { url: `${base}/lobby-k3m9p/`, status: 'live' };
        if (path.endsWith('/check')) body = { missing: [hash] };
        if (path.includes('/blobs/')) {
          status = puts.length === 0 ? 500 : 200;
          puts.push(status);
          body = status === 500 ? { error: 'The service could not store the file. Please try again.', code: 'storage_failed' } : { sha256: hash, size: 4 };
        }
        response.writeHead(status, { 'Content-Type': 'application/json' });
        response.end(JSON.stringify(body));
      });
    });
    await new Promise<void>((done) => fake.listen(0, '127.0.0.1', done));
    const base = `http://127.0.0.1:${(fake.address() as AddressInfo).port}`;
    try {
      const target = { server: base, tourId: 'abc', ownerKey: 'a'.repeat(64) };
      const information = await uploadTour(target, 'Lobby', [file('index.html', page)], { maxFileBytes: 1000, maxTourBytes: 1000 }, { retryDelaysMs: [10] });
      expect(puts).toEqual([500, 200]);
      expect(information.status).toBe('live');
    } finally {
      await new Promise((done) => fake.close(done));
    }
  });
});
