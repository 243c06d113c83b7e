// The flattened overview of a scene: its panorama laid out flat (yaw −180…180 left to right, pitch 90…−90
// top to bottom), with every hotspot at its direction. Dragging a hotspot there moves it.

import type { TourDocument } from '../../model.ts';
import { setHotspotPosition } from '../../model.ts';
import { edit } from '../../operations/result.ts';
import type { EditResult } from '../../operations/result.ts';

/** Where a direction sits on the flat map, as fractions of its width and height. */
export function overviewPoint(yaw: number, pitch: number): { x: number; y: number } {
  return { x: (yaw + 180) / 360, y: (90 - pitch) / 180 };
}

/** The direction under a point of the flat map, in whole degrees within −180…180 and −90…90. */
export function overviewDirection(x: number, y: number): { yaw: number; pitch: number } {
  const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
  return { yaw: Math.round(clamp(x, 0, 1) * 360 - 180), pitch: Math.round(90 - clamp(y, 0, 1) * 180) };
}

/** Moves a hotspot to a direction picked on the flat map; a locked hotspot stays where it is. */
export function moveHotspotOnOverview(document: TourDocument, sceneId: string, hotspotId: string, x: number, y: number): EditResult | null {
  const scene = document.scenes.find((s) => s.id === sceneId);
  const hotspot = scene?.hotspots.find((h) => h.id === hotspotId);
  if (!scene || !hotspot || hotspot.locked) return null;
  const moved = setHotspotPosition(hotspot, overviewDirection(x, y));
  const scenes = document.scenes.map((s) => (s.id === sceneId ? { ...s, hotspots: s.hotspots.map((h) => (h.id === hotspotId ? moved : h)) } : s));
  return edit({ ...document, scenes }, 'Updated hotspot');
}
