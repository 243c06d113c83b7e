// The publication record of a document: where it is kept, which one counts, and what the panel
// derives from it. The owner key is never part of a kept record; it lives in the credential store.

import type { PublishRecord, TourDocument } from '../model.ts';

export const INSTALL_ID_KEY = 'orivex-install-id';
export const PUBLISHED_TOURS_KEY = 'orivex-published-tours';
export const NO_STORAGE_INSTALL_ID = 'no-storage-install';

/** This installation's id: 32 lowercase hexadecimal characters, made once and kept in local storage. */
export function installId(storage: Storage | null): string {
  try {
    if (!storage) return NO_STORAGE_INSTALL_ID;
    const kept = storage.getItem(INSTALL_ID_KEY);
    if (kept && /^[0-9a-f]{32}$/.test(kept)) return kept;
    const made = Array.from(crypto.getRandomValues(new Uint8Array(16)), (byte) => byte.toString(16).padStart(2, '0')).join('');
    storage.setItem(INSTALL_ID_KEY, made);
    return made;
  } catch {
    return NO_STORAGE_INSTALL_ID;
  }
}

/** The record without its owner key, as the document and local storage keep it. */
export function keptRecord(record: PublishRecord): PublishRecord {
  const { ownerKey: _ownerKey, ...kept } = record;
  return kept;
}

function publishedTours(storage: Storage | null): Record<string, PublishRecord> {
  try {
    const parsed: unknown = JSON.parse(storage?.getItem(PUBLISHED_TOURS_KEY) ?? '{}');
    return typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed) ? (parsed as Record<string, PublishRecord>) : {};
  } catch {
    return {};
  }
}

export interface FoundRecord {
  record: PublishRecord;
  /** An owner key found beside the record, to be moved into the credential store. */
  ownerKey?: string;
}

/**
 * The document's record: its `publish` field, else the local-storage entry for its id; a record of
 * another service than `server` does not count.
 */
export function currentRecord(document: TourDocument, storage: Storage | null, server: string): FoundRecord | null {
  const candidate = document.publish ?? (document.id ? publishedTours(storage)[document.id] : undefined);
  if (!candidate || typeof candidate !== 'object' || candidate.server !== server) return null;
  const found: FoundRecord = { record: keptRecord(candidate) };
  if (typeof candidate.ownerKey === 'string' && candidate.ownerKey) found.ownerKey = candidate.ownerKey;
  return found;
}

/** Keeps the record (without its key) in local storage under the document's id; storage failures are ignored. */
export function storeRecordLocally(storage: Storage | null, documentId: string, record: PublishRecord): void {
  try {
    if (!storage) return;
    const tours = publishedTours(storage);
    tours[documentId] = keptRecord(record);
    storage.setItem(PUBLISHED_TOURS_KEY, JSON.stringify(tours));
  } catch {
    // The document's own field still carries the record.
  }
}

/** A link as shown to the author: no scheme, no trailing "/". */
export function displayLink(url: string): string {
  return url.replace(/^https?:\/\//, '').replace(/\/+$/, '');
}

export function changedSincePublishing(record: PublishRecord, document: TourDocument): boolean {
  return record.publishedFrom !== document.updatedAt;
}

export type PanelState = 'new' | 'unfinished' | 'live' | 'offline' | 'warning';

/**
 * The publication panel's state from the record, the service's tour information (absent when not
 * known) and a warning the service gave about the tour.
 */
export function panelState(record: PublishRecord | null, information: { status?: string } | null, warning: string | null): PanelState {
  if (!record) return 'new';
  const reportsLive = information?.status === 'live';
  if (!record.publishedAt && !reportsLive) return 'unfinished';
  if (warning) return 'warning';
  if (information ? reportsLive : !record.offlineSince) return 'live';
  return 'offline';
}
