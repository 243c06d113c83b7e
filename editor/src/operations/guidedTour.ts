// Edits of the guided tour: stops added from the view or one per scene, updated, reordered and removed,
// and the tour's options. The field rules (seconds 3…60, view dropped on a scene change, kiosk seconds)
// are the document's.

import type { GuidedStopChanges, GuidedTour, GuidedTourOptionChanges, GuidedTourStop, TourDocument, ViewState } from '../model.ts';
import {
  createGuidedStop,
  DEFAULT_STOP_SECONDS,
  getProjectAreas,
  getSceneAreaId,
  mergeGuidedTourDefaults,
  newEntityId,
  setGuidedTourOptions,
  updateGuidedStop,
} from '../model.ts';
import { edit } from './result.ts';
import type { EditResult } from './result.ts';

const UPDATED = 'Updated guided tour';

const withTour = (document: TourDocument, guidedTour: GuidedTour): TourDocument => ({ ...document, guidedTour });

/** The guided tour as stored, with every default field. */
export const guidedTourOf = (document: TourDocument): GuidedTour => mergeGuidedTourDefaults(document.guidedTour);

/** The toast shown after adding a view: it says where captions and order are edited. */
export const addedStopToast = (n: number) => `Added stop ${n} to the guided tour - captions and order are in Settings > Guided tour`;

/** Appends a stop that turns to the given view of the scene, and switches the tour on. */
export function addViewToGuidedTour(document: TourDocument, sceneId: string, camera: ViewState): EditResult | null {
  if (!document.scenes.some((s) => s.id === sceneId)) return null;
  const tour = guidedTourOf(document);
  const stop: GuidedTourStop = {
    id: newEntityId('stop'),
    sceneId,
    view: { yaw: Math.round(camera.yaw), pitch: Math.round(camera.pitch), fov: Math.round(camera.fov) },
    durationSeconds: DEFAULT_STOP_SECONDS,
  };
  const stops = [...tour.stops, stop];
  return edit(withTour(document, { ...tour, stops, enabled: true }), `Added stop ${stops.length} to the guided tour`);
}

/** Replaces the stops with one per scene, area by area, captioned with the scene's description. */
export function oneStopPerScene(document: TourDocument): EditResult | null {
  if (document.scenes.length === 0) return null;
  const tour = guidedTourOf(document);
  const stops = getProjectAreas(document).flatMap((area) =>
    document.scenes
      .filter((scene) => getSceneAreaId(document, scene) === area.id)
      .map((scene) => createGuidedStop(newEntityId('stop'), scene.id, scene.description?.trim() || undefined)),
  );
  const message = tour.stops.length === 0 ? 'Created a guided tour from your scenes' : 'Replaced the guided tour with one stop per scene';
  return edit(withTour(document, { ...tour, stops, enabled: true }), message);
}

/** A stop's changes as the editor gives them: an empty caption or voice-over, or a null view, removes the field. */
export type StopEdit = { [K in keyof GuidedStopChanges]?: GuidedStopChanges[K] | null };

export function updateStop(document: TourDocument, stopId: string, changes: StopEdit): EditResult | null {
  const tour = guidedTourOf(document);
  if (!tour.stops.some((s) => s.id === stopId)) return null;
  const cleaned: Record<string, unknown> = { ...changes };
  for (const key of ['caption', 'narrationAssetId'] as const) {
    if (key in changes && (changes[key] ?? '') === '') cleaned[key] = null;
  }
  return edit(withTour(document, updateGuidedStop(tour, stopId, cleaned as GuidedStopChanges)), UPDATED);
}

/** Swaps a stop with its neighbour above (−1) or below (+1); nothing at either end. */
export function moveStop(document: TourDocument, stopId: string, direction: -1 | 1): EditResult | null {
  const tour = guidedTourOf(document);
  const index = tour.stops.findIndex((s) => s.id === stopId);
  const other = index + direction;
  if (index < 0 || other < 0 || other >= tour.stops.length) return null;
  const stops = [...tour.stops];
  [stops[index], stops[other]] = [stops[other], stops[index]];
  return edit(withTour(document, { ...tour, stops }), 'Reordered the guided tour');
}

export function removeStop(document: TourDocument, stopId: string): EditResult | null {
  const tour = guidedTourOf(document);
  const index = tour.stops.findIndex((s) => s.id === stopId);
  if (index < 0) return null;
  return edit(withTour(document, { ...tour, stops: tour.stops.filter((s) => s.id !== stopId) }), `Removed stop ${index + 1} from the guided tour`);
}

/** Show the button, start automatically, loop, kiosk restart. */
export function setGuidedOptions(document: TourDocument, changes: GuidedTourOptionChanges): EditResult {
  return edit(withTour(document, setGuidedTourOptions(document.guidedTour, changes)), UPDATED);
}

/** The total playing time of the stops in seconds. */
export const guidedTourSeconds = (tour: GuidedTour): number => tour.stops.reduce((sum, s) => sum + (s.durationSeconds || 0), 0);
