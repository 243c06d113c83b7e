// The flattened mini map of a scene: the whole panorama as a 2:1 picture, yaw −180…180 left to right
// and pitch 90…−90 top to bottom.

import type { ViewDirection } from '../../model.ts';

/** The direction at a point of the map, given as fractions (0…1) of its width and height, in whole degrees. */
export function directionAt(fx: number, fy: number): ViewDirection {
  const clamp01 = (v: number) => Math.min(1, Math.max(0, v));
  return { yaw: Math.round(clamp01(fx) * 360 - 180), pitch: Math.round(90 - clamp01(fy) * 180) };
}

/** Where a direction sits on the map, as fractions of its width and height. */
export function pointOf(direction: ViewDirection): { fx: number; fy: number } {
  return { fx: (direction.yaw + 180) / 360, fy: (90 - direction.pitch) / 180 };
}
