// Taking scenes out of a document together with everything that leads to them.

import type { TourDocument } from '../model.ts';
import { withHotspots } from './quizHotspots.ts';

/**
 * The document without the given scenes: navigation hotspots of the remaining scenes that lead to one
 * of them go too, as do their guided-tour stops; when the start scene was among them, the first
 * remaining scene becomes the start (none when no scene is left). Floor-plan pins stay as they are.
 */
export function withoutScenes(document: TourDocument, sceneIds: ReadonlySet<string>): TourDocument {
  const scenes = document.scenes
    .filter((scene) => !sceneIds.has(scene.id))
    .map((scene) => withHotspots(scene, scene.hotspots.filter((h) => h.type !== 'navigation' || !sceneIds.has(h.targetSceneId))));
  const next: TourDocument = { ...document, scenes };
  if (document.guidedTour) {
    next.guidedTour = { ...document.guidedTour, stops: (document.guidedTour.stops ?? []).filter((stop) => !sceneIds.has(stop.sceneId)) };
  }
  const start = document.settings?.startSceneId;
  if (start && sceneIds.has(start)) {
    const { startSceneId: _gone, ...rest } = document.settings;
    next.settings = scenes.length > 0 ? { ...rest, startSceneId: scenes[0].id } : rest;
  }
  return next;
}

/** The scene that stays active after scenes were removed: the same one, else the first remaining one. */
export function activeAfterRemoval(document: TourDocument, activeSceneId: string | null | undefined): string | null {
  if (activeSceneId && document.scenes.some((s) => s.id === activeSceneId)) return activeSceneId;
  return document.scenes[0]?.id ?? null;
}
