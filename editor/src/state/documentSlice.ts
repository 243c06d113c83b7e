// The document slice: the open tour document, where it is saved, whether it has unsaved changes, and
// its undo history. Its transitions are pure.

import type { TourDocument } from '../model.ts';
import { touchDocument } from '../model.ts';
import { emptyHistory, recordCommit, stepRedo, stepUndo } from '../operations/history.ts';
import type { UndoHistory } from '../operations/history.ts';

export interface DocumentSlice {
  document: TourDocument;
  projectPath: string;
  dirty: boolean;
  history: UndoHistory;
}

/** A document made current: clean, with no undo or redo steps. */
export const openedSlice = (document: TourDocument, projectPath: string): DocumentSlice => ({
  document,
  projectPath,
  dirty: false,
  history: emptyHistory(),
});

/** The slice after an edit: the old document recorded for undo, the new one stamped and unsaved. */
export function committed(slice: DocumentSlice, next: TourDocument, message: string, now: number): Partial<DocumentSlice> {
  return { document: touchDocument(next), dirty: true, history: recordCommit(slice.history, slice.document, message, now) };
}

/**
 * The document stamped for saving or exporting: a new save time, the same content. A publication made
 * from the content as it was still matches it, so its record moves along with the stamp.
 */
export function stampedForSaving(document: TourDocument): TourDocument {
  const stamped = touchDocument(document);
  const publish = document.publish;
  if (!publish?.publishedFrom || publish.publishedFrom !== document.updatedAt) return stamped;
  return { ...stamped, publish: { ...publish, publishedFrom: stamped.updatedAt } };
}

/** The publication record is no edit of the author's: a step back or forward keeps the current one. */
function keepingPublication(document: TourDocument, current: TourDocument): TourDocument {
  if (document.publish === current.publish) return document;
  const { publish: _stepped, ...rest } = document;
  return current.publish ? { ...rest, publish: current.publish } : rest;
}

/** The slice one step back (null when there is none). */
export function undone(slice: DocumentSlice): Partial<DocumentSlice> | null {
  const step = stepUndo(slice.history, slice.document);
  return step && { document: keepingPublication(step.document, slice.document), history: step.history, dirty: true };
}

/** The slice one step forward again (null when there is none). */
export function redone(slice: DocumentSlice): Partial<DocumentSlice> | null {
  const step = stepRedo(slice.history, slice.document);
  return step && { document: keepingPublication(step.document, slice.document), history: step.history, dirty: true };
}

/** The in-memory file addresses of the slice's document and of every document its history can bring back. */
export function objectUrlsOf(slice: Pick<DocumentSlice, 'document' | 'history'>): Set<string> {
  const urls = new Set<string>();
  for (const document of [slice.document, ...slice.history.undo, ...slice.history.redo]) {
    for (const asset of document.assets) if (asset.objectUrl) urls.add(asset.objectUrl);
  }
  return urls;
}

export const canUndo = (slice: DocumentSlice): boolean => slice.history.undo.length > 0;
export const canRedo = (slice: DocumentSlice): boolean => slice.history.redo.length > 0;
