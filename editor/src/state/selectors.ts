// Values derived from the slices, shared by the session and the components.

import type { TourDocument, TourScene } from '../model.ts';
import { startScene } from '../model.ts';

/** The scene shown in the panorama view: the active one while it exists, else the start scene. */
export function activeSceneOf(document: TourDocument, activeSceneId: string | null): TourScene | null {
  return document.scenes.find((s) => s.id === activeSceneId) ?? startScene(document) ?? null;
}
