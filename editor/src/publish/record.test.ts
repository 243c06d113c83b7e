import { describe, expect, it } from 'vitest';
import type { PublishRecord, TourDocument } from '../model.ts';
import { MemoryStorage } from '../session/testHost.ts';
import {
  changedSincePublishing, currentRecord, displayLink, installId, INSTALL_ID_KEY, NO_STORAGE_INSTALL_ID, panelState,
  PUBLISHED_TOURS_KEY, storeRecordLocally,
} from './record.ts';

const SERVER = 'https://tours.example.org';
const record = (fields: Partial<PublishRecord> = {}): PublishRecord => ({
  server: SERVER, tourId: 't1', slug: 'lobby-k7m2q', url: `${SERVER}/lobby-k7m2q/`, ...fields,
});
const documentWith = (fields: Partial<TourDocument>) => ({ id: 'project-1', updatedAt: '2026-01-02T03:04:05.000Z', ...fields }) as TourDocument;

describe('install id', () => {
  it('is made once, kept, and replaced when what is kept is not one', () => {
    const storage = new MemoryStorage();
    const first = installId(storage);
    expect(first).toMatch(/^[0-9a-f]{32}$/);
    expect(installId(storage)).toBe(first);
    expect(storage.getItem(INSTALL_ID_KEY)).toBe(first);
    storage.setItem(INSTALL_ID_KEY, 'not-an-id');
    expect(installId(storage)).not.toBe('not-an-id');
    expect(installId(new MemoryStorage())).not.toBe(first);
  });

  it('is a fixed text when local storage cannot be used', () => {
    const refusing = new MemoryStorage();
    refusing.setItem = () => {
      throw new Error('quota');
    };
    expect(installId(null)).toBe(NO_STORAGE_INSTALL_ID);
    expect(installId(refusing)).toBe(NO_STORAGE_INSTALL_ID);
  });
});

describe('current record', () => {
  const stored = (records: Record<string, PublishRecord>) => {
    const storage = new MemoryStorage();
    storage.setItem(PUBLISHED_TOURS_KEY, JSON.stringify(records));
    return storage;
  };

  it.each<[string, Partial<TourDocument>, Record<string, PublishRecord>, PublishRecord | null]>([
    ['the document field', { publish: record() }, {}, record()],
    ['the document field before local storage', { publish: record({ tourId: 'doc' }) }, { 'project-1': record({ tourId: 'kept' }) }, record({ tourId: 'doc' })],
    ['local storage by document id', {}, { 'project-1': record({ tourId: 'kept' }) }, record({ tourId: 'kept' })],
    ['nothing for another document', {}, { 'project-2': record() }, null],
    ['nothing for another service', { publish: record({ server: 'https://other.example.org' }) }, {}, null],
    ['nothing without a record', {}, {}, null],
  ])('is %s', (_name, fields, kept, expected) => {
    expect(currentRecord(documentWith(fields), stored(kept), SERVER)?.record ?? null).toEqual(expected);
  });

  it('hands out an owner key found beside the record and never keeps it', () => {
    const found = currentRecord(documentWith({ publish: record({ ownerKey: 'secret-key' }) }), null, SERVER);
    expect(found).toEqual({ record: record(), ownerKey: 'secret-key' });
    const storage = new MemoryStorage();
    storeRecordLocally(storage, 'project-1', record({ ownerKey: 'secret-key' }));
    expect(storage.getItem(PUBLISHED_TOURS_KEY)).not.toContain('secret-key');
    expect(currentRecord(documentWith({}), storage, SERVER)).toEqual({ record: record() });
    expect(currentRecord(documentWith({}), stored({ 'project-1': record({ ownerKey: 'k2' }) }), SERVER)?.ownerKey).toBe('k2');
  });

  it('ignores local storage that holds no usable object', () => {
    const storage = new MemoryStorage();
    for (const text of ['not json', '[1]', 'null']) {
      storage.setItem(PUBLISHED_TOURS_KEY, text);
      expect(currentRecord(documentWith({}), storage, SERVER)).toBeNull();
      storeRecordLocally(storage, 'project-1', record());
      expect(currentRecord(documentWith({}), storage, SERVER)?.record).toEqual(record());
    }
  });
});

describe('panel', () => {
  it.each([
    ['https://tours.example.org/lobby-k7m2q/', 'tours.example.org/lobby-k7m2q'],
    ['http://127.0.0.1:8090/lobby-k7m2q', '127.0.0.1:8090/lobby-k7m2q'],
    ['tours.example.org/a//', 'tours.example.org/a'],
  ])('shows %s as %s', (url, shown) => {
    expect(displayLink(url)).toBe(shown);
  });

  it('knows when the tour changed since publishing', () => {
    const doc = documentWith({});
    expect(changedSincePublishing(record({ publishedFrom: doc.updatedAt }), doc)).toBe(false);
    expect(changedSincePublishing(record({ publishedFrom: '2025-01-01T00:00:00.000Z' }), doc)).toBe(true);
    expect(changedSincePublishing(record(), doc)).toBe(true);
  });

  const published = { publishedAt: '2026-01-01T00:00:00.000Z' };
  it.each<[string, PublishRecord | null, { status?: string } | null, string | null, string]>([
    ['no record', null, null, null, 'new'],
    ['never published', record(), null, null, 'unfinished'],
    ['never published, service not live', record(), { status: 'unpublished' }, null, 'unfinished'],
    ['not recorded but the service is live', record(), { status: 'live' }, null, 'live'],
    ['published, service live', record(published), { status: 'live' }, null, 'live'],
    ['published, nothing known', record(published), null, null, 'live'],
    ['published, taken offline here', record({ ...published, offlineSince: '2026-02-01T00:00:00.000Z' }), null, null, 'offline'],
    ['published, service offline', record(published), { status: 'offline' }, null, 'offline'],
    ['published, service warns', record(published), { status: 'live' }, 'This tour was removed.', 'warning'],
  ])('%s: %s', (_name, kept, information, warning, state) => {
    expect(panelState(kept, information, warning)).toBe(state);
  });
});
