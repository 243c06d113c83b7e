// Writing and reading project.json text.
//
// The file is two-space-indented JSON. Asset fields that live only in memory (`dataUrl`, `objectUrl`,
// `filePath`) are not written, and no secret is: the assistant's access key is written empty and the
// publication's owner key is left out (both live in the platform's credential store).

import type { TourDocument } from './types.ts';
import { MEMORY_ONLY_ASSET_FIELDS } from './types.ts';
import { isRecord } from './util.ts';

type Rec = Record<string, unknown>;

export interface SerializeOptions {
  /**
   * Keep assets' `dataUrl` (the editor without the host stores media inline). `objectUrl` and
   * `filePath` are never written.
   */
  keepDataUrls?: boolean;
}

/** The document as it is stored: memory-only asset fields and secrets removed. Does not change its input. */
export function storableTourDocument(document: TourDocument, options: SerializeOptions = {}): TourDocument {
  const doc: Rec = { ...(document as unknown as Rec) };
  if (Array.isArray(doc.assets)) {
    doc.assets = doc.assets.map((asset: unknown) => {
      if (!isRecord(asset)) return asset;
      const copy: Rec = { ...asset };
      for (const field of MEMORY_ONLY_ASSET_FIELDS) {
        if (field === 'dataUrl' && options.keepDataUrls) continue;
        delete copy[field];
      }
      return copy;
    });
  }
  if (isRecord(doc.aiBot) && 'apiKey' in doc.aiBot) doc.aiBot = { ...doc.aiBot, apiKey: '' };
  if (isRecord(doc.publish) && 'ownerKey' in doc.publish) {
    const publish: Rec = { ...doc.publish };
    delete publish.ownerKey;
    doc.publish = publish;
  }
  return doc as unknown as TourDocument;
}

/** The text of project.json (and of recovery snapshots). */
export function serializeTourDocument(document: TourDocument, options: SerializeOptions = {}): string {
  return JSON.stringify(storableTourDocument(document, options), null, 2);
}

/** Secrets found in a document text, to be moved into the credential store by the caller. */
export interface FoundSecrets {
  aiBotApiKey?: string;
  publishOwnerKey?: string;
}

export type ParseTourDocumentResult =
  | { ok: true; document: TourDocument; secrets: FoundSecrets }
  | { ok: false; error: string };

export const NOT_JSON_MESSAGE = 'This file is not a tour project: its text is not valid JSON.';

function missingPart(part: string): string {
  return `This file is not a tour project: it has no ${part}.`;
}

const REQUIRED_LISTS = ['scenes', 'assets', 'floorplans'] as const;
const REQUIRED_RECORDS = ['theme', 'settings'] as const;

/**
 * Reads project.json text. Refuses (with one message) a text that is not JSON, or that lacks `scenes`,
 * `assets`, `floorplans`, `theme`, `settings` or a scene's `hotspots`. Secrets found in the text are
 * returned beside the document and cleared from it; `objectUrl` and `filePath` (memory-only fields that
 * a file cannot meaningfully carry) are dropped. The result is not yet repaired.
 */
export function parseTourDocument(text: string): ParseTourDocumentResult {
  let value: unknown;
  try {
    value = JSON.parse(typeof text === 'string' ? text.replace(/^\uFEFF/, '') : String(text));
  } catch {
    return { ok: false, error: NOT_JSON_MESSAGE };
  }
  if (!isRecord(value)) return { ok: false, error: 'This file is not a tour project: it does not hold a project record.' };
  for (const field of REQUIRED_LISTS) {
    if (!Array.isArray(value[field])) return { ok: false, error: missingPart(`"${field}" list`) };
  }
  for (const field of REQUIRED_RECORDS) {
    if (!isRecord(value[field])) return { ok: false, error: missingPart(`"${field}" record`) };
  }
  const scenes = value.scenes as unknown[];
  for (let i = 0; i < scenes.length; i += 1) {
    const scene = scenes[i];
    if (!isRecord(scene)) return { ok: false, error: `This file is not a tour project: scene ${i + 1} is not a scene record.` };
    if (!Array.isArray(scene.hotspots)) {
      const name = typeof scene.name === 'string' && scene.name ? `"${scene.name}"` : String(i + 1);
      return { ok: false, error: `This file is not a tour project: scene ${name} has no "hotspots" list.` };
    }
  }

  const doc: Rec = { ...value };
  const secrets: FoundSecrets = {};
  doc.assets = (value.assets as unknown[]).map((asset) => {
    if (!isRecord(asset)) return asset;
    const copy: Rec = { ...asset };
    delete copy.objectUrl;
    delete copy.filePath;
    return copy;
  });
  if (isRecord(doc.aiBot) && typeof doc.aiBot.apiKey === 'string' && doc.aiBot.apiKey !== '') {
    secrets.aiBotApiKey = doc.aiBot.apiKey;
    doc.aiBot = { ...doc.aiBot, apiKey: '' };
  }
  if (isRecord(doc.publish) && 'ownerKey' in doc.publish) {
    const publish: Rec = { ...doc.publish };
    if (typeof publish.ownerKey === 'string' && publish.ownerKey !== '') secrets.publishOwnerKey = publish.ownerKey;
    delete publish.ownerKey;
    doc.publish = publish;
  }
  return { ok: true, document: doc as unknown as TourDocument, secrets };
}
