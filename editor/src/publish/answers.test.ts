// The client against a service that answers what it should not: wrong types, foreign addresses,
// answers too large to read.

import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { readCreatedTour, readMissing, readStatus, readTourInformation, tourUrlOf } from './answers.ts';
import { BAD_ANSWER_MESSAGE, MAX_ANSWER_BYTES, PublishError, publishingRequest } from './request.ts';
import { uploadTour } from './upload.ts';

const server = 'https://tours.example.org';
const key = 'a'.repeat(64);
const created = { tourId: 'abc123', slug: 'lobby-k3m9p', url: `${server}/lobby-k3m9p/`, ownerKey: key };

describe('answers of the tours service', () => {
  it('takes a tour address only over http(s) under the service origin', () => {
    const cases: Array<[unknown, string | null]> = [
      [`${server}/lobby-k3m9p/`, `${server}/lobby-k3m9p/`],
      ['javascript:alert(document.cookie)//https://tours.example.org/', null],
      ['data:text/html,<script>alert(1)</script>', null],
      ['https://evil.example/lobby/', null],
      ['https://tours.example.org.evil.example/lobby/', null],
      ['https://user:pass@tours.example.org/lobby/', null],
      ['http://tours.example.org/lobby/', null],
      ['/lobby/', null],
      [{ href: `${server}/x/` }, null],
      [42, null],
    ];
    for (const [url, taken] of cases) expect(tourUrlOf(url, server), String(url)).toBe(taken);
  });

  it('takes tour addresses under the tours address the service declared', () => {
    const api = 'https://api.example.net';
    expect(readStatus({ publishing: true, toursUrl: 'https://{slug}.tours.example.net' }, api)).not.toBeNull();
    const cases: Array<[string, boolean]> = [
      ['https://lobby-k3m9p.tours.example.net/', true],
      ['https://api.example.net/lobby/', true],
      ['https://evil.example/.tours.example.net/', false],
      ['https://a.b.tours.example.net/', false],
      ['http://lobby-k3m9p.tours.example.net/', false],
      ['https://lobby-k3m9p.tours.example.net.evil.example/', false],
    ];
    for (const [url, taken] of cases) expect(tourUrlOf(url, api) !== null, url).toBe(taken);
    expect(readStatus({ publishing: true }, api)).not.toBeNull();
    expect(tourUrlOf('https://lobby-k3m9p.tours.example.net/', api)).toBeNull();
  });

  it('refuses answers whose fields have the wrong types', () => {
    expect(readCreatedTour(created, server)).toEqual(created);
    const badCreated = [
      { ...created, tourId: { id: 'abc' } },
      { ...created, tourId: '../x' },
      { ...created, ownerKey: 12345678901234567890 },
      { ...created, slug: 'Lobby<script>' },
      { ...created, url: 'javascript:alert(1)' },
      [created],
      null,
    ];
    for (const answer of badCreated) expect(readCreatedTour(answer, server), JSON.stringify(answer)).toBeNull();

    expect(readStatus({ publishing: true, limits: { maxFileBytes: 10, maxTourBytes: 20 } }, server)).toEqual({
      publishing: true,
      message: null,
      limits: { maxFileBytes: 10, maxTourBytes: 20 },
    });
    for (const answer of [{ publishing: 'yes' }, { publishing: false, message: 7 }, { publishing: true, limits: { maxFileBytes: -1, maxTourBytes: 5 } }]) {
      expect(readStatus(answer, server), JSON.stringify(answer)).toBeNull();
    }

    expect(readTourInformation({ url: `${server}/a/`, status: 'live', updatedAt: 'now' }, server)).toEqual({ url: `${server}/a/`, status: 'live', updatedAt: 'now' });
    for (const answer of [{ url: 'javascript:1' }, { status: 'hacked' }, { status: 3 }, 'live']) {
      expect(readTourInformation(answer, server), JSON.stringify(answer)).toBeNull();
    }
    expect(readMissing({ missing: ['f'.repeat(64)] }, server)).toEqual(['f'.repeat(64)]);
    for (const answer of [{ missing: [1] }, { missing: '../../etc' }, { missing: ['x'] }, {}]) {
      expect(readMissing(answer, server), JSON.stringify(answer)).toBeNull();
    }
  });
});

describe('a service answering what it should not', () => {
  let hostile: Server;
  let base: string;
  let answer: (path: string) => { body: string | Buffer; length?: boolean };

  beforeAll(async () => {
    hostile = createServer((request, response) => {
      const { body, length = true } = answer(request.url ?? '');
      const headers: Record<string, string | number> = { 'Content-Type': 'application/json' };
      if (length) headers['Content-Length'] = Buffer.byteLength(body);
      response.writeHead(200, headers);
      response.end(body);
    });
    await new Promise<void>((done) => hostile.listen(0, '127.0.0.1', done));
    base = `http://127.0.0.1:${(hostile.address() as AddressInfo).port}`;
  });
  afterAll(async () => {
    await new Promise((done) => hostile.close(done));
  });

  async function failureOf(promise: Promise<unknown>): Promise<PublishError> {
    const error = await promise.then(() => null, (e: unknown) => e);
    expect(error).toBeInstanceOf(PublishError);
    return error as PublishError;
  }

  it('fails a request whose answer is larger than the client reads, announced or not', async () => {
    const huge = `{"publishing":true,"message":"${'x'.repeat(MAX_ANSWER_BYTES)}"}`;
    for (const length of [true, false]) {
      answer = () => ({ body: huge, length });
      const refused = await failureOf(publishingRequest(base, 'GET', '/status', { read: readStatus }));
      expect([refused.message, refused.code]).toEqual([BAD_ANSWER_MESSAGE, 'bad_answer']);
    }
  });

  it('publishes nothing when the answers have the wrong shape', async () => {
    answer = (path) =>
      path.endsWith('/check')
        ? { body: JSON.stringify({ missing: [] }) }
        : { body: JSON.stringify({ url: 'javascript:alert(1)', status: 'live' }) };
    const files = [{ path: 'index.html', read: async () => new Blob(['page']) }];
    const refused = await failureOf(
      uploadTour({ server: base, tourId: 'abc', ownerKey: key }, 'Lobby', files, { maxFileBytes: 1000, maxTourBytes: 1000 }),
    );
    expect(refused.code).toBe('bad_answer');
  });
});
