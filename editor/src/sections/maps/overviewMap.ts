// The flattened overview of a scene: its panorama laid out flat (yaw −180…180 left to right, pitch 90…−90
// top to bottom), with every hotspot at its direction. Dragging a hotspot there moves it. The mapping is
// the hotspot mini map's.

import type { TourDocument } from '../../model.ts';
import { findHotspotIn, moveHotspot } from '../../operations/hotspots.ts';
import type { EditResult } from '../../operations/result.ts';
import { directionAt, pointOf } from '../scenes/miniMap.ts';

/** Where a direction sits on the flat map, as fractions of its width and height. */
export function overviewPoint(yaw: number, pitch: number): { x: number; y: number } {
  const { fx, fy } = pointOf({ yaw, pitch });
  return { x: fx, y: fy };
}

/** The direction under a point of the flat map, in whole degrees within −180…180 and −90…90. */
export const overviewDirection = (x: number, y: number) => directionAt(x, y);

/** Moves a hotspot to a direction picked on the flat map; a locked hotspot stays where it is. */
export function moveHotspotOnOverview(document: TourDocument, sceneId: string, hotspotId: string, x: number, y: number): EditResult | null {
  const hotspot = findHotspotIn(document, sceneId, hotspotId);
  if (!hotspot || hotspot.locked) return null;
  return moveHotspot(document, sceneId, hotspotId, directionAt(x, y));
}
