import type { TourDocument } from '../model.ts';

export const UNDO_LIMIT = 15;
/** Incremental commits closer together than this form one undo step. */
export const COALESCE_WINDOW_MS = 800;
export const DEFAULT_COMMIT_MESSAGE = 'Unsaved changes';

export interface UndoHistory {
  undo: TourDocument[];
  redo: TourDocument[];
  /** Time and kind of the last commit; null after undo, redo or a fresh start. */
  lastCommit: { at: number; incremental: boolean } | null;
}

export const emptyHistory = (): UndoHistory => ({ undo: [], redo: [], lastCommit: null });

/** Typing and slider drags report "Updated …" (or the plain default) and coalesce. */
export function isIncrementalMessage(message: string): boolean {
  return message.startsWith('Updated ') || message === DEFAULT_COMMIT_MESSAGE;
}

function pushLimited(stack: TourDocument[], document: TourDocument): TourDocument[] {
  const next = [...stack, document];
  return next.length > UNDO_LIMIT ? next.slice(next.length - UNDO_LIMIT) : next;
}

/** Records the current document before a commit replaces it. */
export function recordCommit(history: UndoHistory, current: TourDocument, message: string, now: number): UndoHistory {
  const incremental = isIncrementalMessage(message);
  const last = history.lastCommit;
  const coalesce = incremental && last !== null && last.incremental && now - last.at < COALESCE_WINDOW_MS;
  return {
    undo: coalesce ? history.undo : pushLimited(history.undo, current),
    redo: [],
    lastCommit: { at: now, incremental },
  };
}

/** Steps back: the popped document and the history with the current one moved to redo; null when empty. */
export function stepUndo(history: UndoHistory, current: TourDocument): { document: TourDocument; history: UndoHistory } | null {
  if (history.undo.length === 0) return null;
  const document = history.undo[history.undo.length - 1];
  return {
    document,
    history: { undo: history.undo.slice(0, -1), redo: pushLimited(history.redo, current), lastCommit: null },
  };
}

export function stepRedo(history: UndoHistory, current: TourDocument): { document: TourDocument; history: UndoHistory } | null {
  if (history.redo.length === 0) return null;
  const document = history.redo[history.redo.length - 1];
  return {
    document,
    history: { undo: pushLimited(history.undo, current), redo: history.redo.slice(0, -1), lastCommit: null },
  };
}
