// Edits of the hotspots of a scene.

import type { TourDocument } from '../model.ts';
import { edit } from './result.ts';
import type { Confirmation, EditResult } from './result.ts';

const findHotspotIn = (document: TourDocument, sceneId: string, hotspotId: string) =>
  document.scenes.find((s) => s.id === sceneId)?.hotspots.find((h) => h.id === hotspotId);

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
