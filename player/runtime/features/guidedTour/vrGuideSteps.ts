// Where the guided tour's VR card and its "Look this way" pointer go, without a page or three.js: the
// card 17° below the stop's direction, the pointer shown when the head is more than 0.6 rad off it,
// on the side of the shorter turn, swaying toward the subject.

import { angleBetween, directionOf, shortestYawDelta } from '../../shared/headAngles.ts';
import { clamp } from '../../core/math.ts';
import type { ViewAngles } from '../../core/view.ts';

export const VR_GUIDE = {
  cardDistance: 1.7,
  cardDrop: 17,
  pointerDistance: 1.4,
  pointerOffRadians: 0.6,
  captionLines: 4,
} as const;

/** The direction the card is placed in for a stop's target (its pitch held within ±40°). */
export function guideCardDirection(target: Pick<ViewAngles, 'yaw' | 'pitch'>): { yaw: number; pitch: number } {
  return { yaw: target.yaw, pitch: clamp(target.pitch, -40, 40) - VR_GUIDE.cardDrop };
}

/** Where the pointer floats, or null when the head looks close enough to the stop's direction. */
export function guidePointer(
  head: { yaw: number; pitch: number },
  target: Pick<ViewAngles, 'yaw' | 'pitch'>,
  now: number,
): { side: 1 | -1; yaw: number; pitch: number } | null {
  const pitch = clamp(target.pitch, -40, 40);
  if (angleBetween(directionOf(head.yaw, head.pitch), directionOf(target.yaw, pitch)) <= VR_GUIDE.pointerOffRadians) return null;
  const side = shortestYawDelta(head.yaw, target.yaw) >= 0 ? 1 : -1;
  return {
    side,
    yaw: head.yaw + side * (16 + 1.5 * Math.sin(now / 260)),
    pitch: clamp(head.pitch, -30, 30) - 6,
  };
}

/** The card's first line. */
export function guideKicker(index: number, count: number): string {
  return `GUIDED TOUR · ${index + 1} / ${count}`;
}
