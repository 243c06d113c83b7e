// The document edits the panorama view's drags ask for: a marker moved, a highlight's corners changed.
// They use the document's write rules; the message decides how drags join one undo step.

import { setHotspotPolygon, setHotspotPosition, type Hotspot, type TourDocument, type ViewDirection } from '../model.ts';
import { edit, type EditResult } from '../operations/result.ts';

function withHotspot(document: TourDocument, sceneId: string, hotspotId: string, change: (hotspot: Hotspot) => Hotspot): TourDocument | null {
  const scene = document.scenes.find((s) => s.id === sceneId);
  const hotspot = scene?.hotspots.find((h) => h.id === hotspotId);
  if (!scene || !hotspot) return null;
  const next = change(hotspot);
  const hotspots = scene.hotspots.map((h) => (h === hotspot ? next : h));
  return { ...document, scenes: document.scenes.map((s) => (s === scene ? { ...scene, hotspots } : s)) };
}

/** A marker dragged to a new direction. */
export function moveHotspotInView(document: TourDocument, sceneId: string, hotspotId: string, position: ViewDirection): EditResult | null {
  const next = withHotspot(document, sceneId, hotspotId, (h) => setHotspotPosition(h, position));
  return next && edit(next, 'Updated hotspot');
}

/** A highlight reshaped, moved or losing a corner (fewer than three corners turn it back into a marker). */
export function reshapeHotspotInView(document: TourDocument, sceneId: string, hotspotId: string, corners: ViewDirection[]): EditResult | null {
  let before = 0;
  const next = withHotspot(document, sceneId, hotspotId, (h) => {
    before = h.polygon?.length ?? 0;
    return setHotspotPolygon(h, corners);
  });
  if (!next) return null;
  const message =
    corners.length < 3 ? 'Turned the highlight back into a marker' : corners.length < before ? 'Removed a highlight corner' : 'Updated hotspot highlight';
  return edit(next, message);
}
