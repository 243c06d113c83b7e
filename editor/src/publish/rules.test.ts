import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { normalizeSlug, publishSlug, RESERVED_SLUGS, slugProblem } from './slug.ts';
import { publishProgressLabel, type PublishProgress } from './progress.ts';
import { sha256OfBlob } from './sha256.ts';

describe('link names', () => {
  it.each([
    ['Café Zürich', 'cafe-zurich'],
    ['  Été 2025 — Lobby  ', 'ete-2025-lobby'],
    ['ab', 'ab'],
    ['Admin', 'admin'],
    ['ﬁne Ｔｏｕｒ', 'fine-tour'],
    ['--Hello__World--', 'hello-world'],
    ['日本の家', ''],
    ['a'.repeat(47) + ' bcd', 'a'.repeat(47)],
    ['x'.repeat(60), 'x'.repeat(48)],
  ])('normalizeSlug(%j) is %j', (text, slug) => {
    expect(normalizeSlug(text)).toBe(slug);
  });

  it.each([
    ['Café Zürich', 'cafe-zurich'],
    ['x'.repeat(60), 'x'.repeat(42)],
    ['a'.repeat(41) + ' b', 'a'.repeat(41)],
    ['a'.repeat(40) + ' bc', 'a'.repeat(40) + '-b'],
  ])('publishSlug(%j) is %j, leaving room for the code', (text, slug) => {
    expect(publishSlug(text)).toBe(slug);
  });

  it.each([
    ['cafe-zurich', null],
    ['abc', null],
    ['a'.repeat(48), null],
    ['ab', 'Use at least 3 letters or numbers.'],
    ['', 'Use at least 3 letters or numbers.'],
    ['a'.repeat(49), 'Use at most 48 characters.'],
    ['-abc', 'Use only letters, numbers and dashes.'],
    ['abc-', 'Use only letters, numbers and dashes.'],
    ['ab--cd', 'Use only letters, numbers and dashes.'],
    ['Abc', 'Use only letters, numbers and dashes.'],
    ['a_bc', 'Use only letters, numbers and dashes.'],
    ['admin', 'That name is reserved. Try another.'],
    ['orivex-studio', 'That name is reserved. Try another.'],
    ['favicon-ico', 'That name is reserved. Try another.'],
    ['admins', null],
  ])('slugProblem(%j) is %j', (slug, problem) => {
    expect(slugProblem(slug)).toBe(problem);
  });

  it('refuses the proposals the author may type, in the order of the rules', () => {
    expect(slugProblem(publishSlug('ab'))).toBe('Use at least 3 letters or numbers.');
    expect(slugProblem(publishSlug('Admin'))).toBe('That name is reserved. Try another.');
    // Every reserved name other than "_report" can come out of the link field.
    for (const name of RESERVED_SLUGS) if (name !== '_report') expect(slugProblem(publishSlug(name))).not.toBeNull();
  });
});

describe('progress banner', () => {
  it.each<[PublishProgress, string, number | null]>([
    [{ stage: 'preparing' }, 'Preparing your tour', null],
    [{ stage: 'preparing', done: 2, total: 4 }, 'Preparing photos 2 of 4', 0.125],
    [{ stage: 'checking', done: 3, total: 6 }, 'Checking files 3 of 6', 0.3],
    [{ stage: 'uploading', done: 0, total: 0 }, 'Nothing new to upload', 0.95],
    [{ stage: 'uploading', done: 1572864, total: 6291456 }, 'Uploading 1.5 of 6.0 MB', 0.5],
    [{ stage: 'uploading', done: 10485760, total: 41943040 }, 'Uploading 10 of 40 MB', 0.5],
    [{ stage: 'finishing' }, 'Almost done', 0.97],
  ])('%j shows %j', (progress, label, fraction) => {
    const banner = publishProgressLabel(progress);
    expect(banner.label).toBe(label);
    if (fraction === null) expect(banner.fraction).toBeNull();
    else expect(banner.fraction).toBeCloseTo(fraction, 10);
  });
});

describe('streamed SHA-256', () => {
  const bytesOf = (size: number) => Uint8Array.from({ length: size }, (_, i) => (i * 131 + (i >> 8)) & 0xff);

  it.each([0, 1, 3, 55, 56, 63, 64, 65, 119, 120, 1000, 100_003])('matches the whole digest for %i bytes streamed in uneven pieces', async (size) => {
    const bytes = bytesOf(size);
    const pieces: Uint8Array<ArrayBuffer>[] = [];
    for (let start = 0, step = 1; start < size; start += step, step = (step * 7 + 3) % 97 || 1) pieces.push(bytes.subarray(start, start + step));
    expect(await sha256OfBlob(new Blob(pieces), 0)).toBe(createHash('sha256').update(bytes).digest('hex'));
  });

  it.each([
    ['whole', undefined],
    ['streamed', 0],
  ])('hashes a file %s', async (_way, wholeDigestMaxBytes) => {
    for (const size of [0, 1, 300_000]) {
      const bytes = bytesOf(size);
      expect(await sha256OfBlob(new Blob([bytes]), wholeDigestMaxBytes)).toBe(createHash('sha256').update(bytes).digest('hex'));
    }
  });

  it('streams a file larger than the whole-digest limit', async () => {
    const bytes = bytesOf(70_000);
    let wholeReads = 0;
    class CountingBlob extends Blob {
      override arrayBuffer() {
        wholeReads += 1;
        return super.arrayBuffer();
      }
    }
    const counted = new CountingBlob([bytes]);
    expect(await sha256OfBlob(counted, 65_536)).toBe(createHash('sha256').update(bytes).digest('hex'));
    expect(wholeReads).toBe(0);
    expect(await sha256OfBlob(counted, 70_000)).toBe(createHash('sha256').update(bytes).digest('hex'));
    expect(wholeReads).toBe(1);
  });
});
