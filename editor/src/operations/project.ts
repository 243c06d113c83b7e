// Edits of the project record itself.

import type { TourDocument } from '../model.ts';
import { UNTITLED_TOUR_NAME } from '../model.ts';
import { DEFAULT_COMMIT_MESSAGE } from './history.ts';
import { edit } from './result.ts';
import type { EditResult } from './result.ts';

export function renameProject(document: TourDocument, text: string): EditResult {
  return edit({ ...document, name: text.trimStart() || UNTITLED_TOUR_NAME }, DEFAULT_COMMIT_MESSAGE);
}

/** The tour's first scene; an empty id removes the choice. */
export function setStartScene(document: TourDocument, sceneId: string): EditResult {
  const { startSceneId: _old, ...rest } = document.settings ?? {};
  return edit({ ...document, settings: sceneId ? { ...rest, startSceneId: sceneId } : rest }, 'Updated start scene');
}
