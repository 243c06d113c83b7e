// What every editing operation answers: the next document, the status message that goes with it (the
// message also decides whether the commit joins the previous undo step) and, optionally, what becomes
// selected afterwards.

import type { TourDocument } from '../model.ts';

/** The selection after an edit; a field left out keeps its current value. */
export interface Selection {
  sceneId?: string | null;
  hotspotId?: string | null;
  floorplanId?: string | null;
}

export interface EditResult {
  document: TourDocument;
  message: string;
  select?: Selection;
}

/** A question asked before a destructive edit; the edit runs only when the author confirms. */
export interface Confirmation {
  title: string;
  message: string;
  confirmLabel: string;
}

/** Another document with the same message: for an edit that changes one record among many. */
export const edit = (document: TourDocument, message: string, select?: Selection): EditResult =>
  select ? { document, message, select } : { document, message };
