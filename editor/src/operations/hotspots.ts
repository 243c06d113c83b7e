// Edits of the hotspots of a scene, each with its message.

import type { Hotspot, TourDocument, ViewDirection } from '../model.ts';
import { hasHotspotPolygon, setHotspotPolygon, setHotspotPosition } from '../model.ts';
import { edit } from './result.ts';
import type { Confirmation, EditResult, Selection } from './result.ts';

export const findHotspotIn = (document: TourDocument, sceneId: string, hotspotId: string): Hotspot | undefined =>
  document.scenes.find((s) => s.id === sceneId)?.hotspots.find((h) => h.id === hotspotId);

/**
 * The document with one hotspot changed; null when the scene or the hotspot no longer exists, so an
 * edit of something deleted meanwhile changes nothing.
 */
export function changeHotspot(
  document: TourDocument,
  sceneId: string,
  hotspotId: string,
  change: (hotspot: Hotspot) => Hotspot,
): TourDocument | null {
  if (!findHotspotIn(document, sceneId, hotspotId)) return null;
  const scenes = document.scenes.map((s) =>
    s.id === sceneId ? { ...s, hotspots: s.hotspots.map((h) => (h.id === hotspotId ? change(h) : h)) } : s,
  );
  return { ...document, scenes };
}

/** One hotspot changed by a write rule, with the edit's message; null when it is gone. */
export function editHotspot(
  document: TourDocument,
  sceneId: string,
  hotspotId: string,
  message: string,
  change: (hotspot: Hotspot) => Hotspot,
  select?: Selection,
): EditResult | null {
  const next = changeHotspot(document, sceneId, hotspotId, change);
  return next && edit(next, message, select);
}

export function deleteHotspotConfirmation(document: TourDocument, sceneId: string, hotspotId: string): Confirmation | null {
  const hotspot = findHotspotIn(document, sceneId, hotspotId);
  if (!hotspot) return null;
  return { title: 'Delete hotspot?', message: `Delete hotspot "${hotspot.label}"?`, confirmLabel: 'Delete' };
}

/** Removes the hotspot from its scene and clears the hotspot selection. */
export function deleteHotspot(document: TourDocument, sceneId: string, hotspotId: string): EditResult | null {
  if (!findHotspotIn(document, sceneId, hotspotId)) return null;
  const scenes = document.scenes.map((s) => (s.id === sceneId ? { ...s, hotspots: s.hotspots.filter((h) => h.id !== hotspotId) } : s));
  return edit({ ...document, scenes }, 'Deleted hotspot', { hotspotId: null });
}

/** Moves a hotspot (a drag in the view or on the mini map, the number fields, the nudge buttons). */
export function moveHotspot(document: TourDocument, sceneId: string, hotspotId: string, to: Partial<ViewDirection>): EditResult | null {
  return editHotspot(document, sceneId, hotspotId, 'Updated hotspot', (h) => setHotspotPosition(h, to));
}

/** Moves a hotspot to the middle of the author's view. */
export function moveHotspotToView(document: TourDocument, sceneId: string, hotspotId: string, camera: ViewDirection): EditResult | null {
  const to = { yaw: Math.round(camera.yaw), pitch: Math.round(camera.pitch) };
  return editHotspot(document, sceneId, hotspotId, 'Moved the hotspot to the middle of the view', (h) => setHotspotPosition(h, to));
}

/**
 * A highlight's new corners (from the view's corner handles): fewer than three turn it back into a
 * marker; losing a corner and any other change say so in their own words.
 */
export function updateHotspotPolygon(
  document: TourDocument,
  sceneId: string,
  hotspotId: string,
  corners: readonly ViewDirection[],
): EditResult | null {
  const hotspot = findHotspotIn(document, sceneId, hotspotId);
  if (!hotspot) return null;
  const before = hasHotspotPolygon(hotspot) ? (hotspot.polygon?.length ?? 0) : 0;
  const updated = setHotspotPolygon(hotspot, corners);
  const message = !hasHotspotPolygon(updated)
    ? 'Turned the highlight back into a marker'
    : (updated.polygon?.length ?? 0) < before
      ? 'Removed a highlight corner'
      : 'Updated hotspot highlight';
  return editHotspot(document, sceneId, hotspotId, message, () => updated);
}
