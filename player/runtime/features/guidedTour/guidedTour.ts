// The guided tour — seam. No tour plays yet; the visitor-input rule below is shared with the viewer
// core (auto-rotate idle wait and the look hint).

import { pauseAutoRotate } from '../autoRotate/autoRotate.ts';
import { dismissLookHint } from '../lookHint/lookHint.ts';

export type GuidedTourState = 'off' | 'playing' | 'paused';

export function guidedTourState(): GuidedTourState {
  return 'off';
}

/** True while a guided tour plays or is paused. */
export function isGuidedTourRunning(): boolean {
  return guidedTourState() !== 'off';
}

export function isGuidedTourAvailable(): boolean {
  return false;
}

/** Per-frame guided-tour step of the render loop. */
export function stepGuidedTour(): void {}

/** The wheel pauses a playing guided tour. */
export function pauseGuidedTourForInput(): void {}

/**
 * Visitor input (pointer press or key press, seen at the document before its target): restarts the
 * auto-rotate idle wait and dismisses the look hint with its fade.
 */
export function noteVisitorInteraction(_event: Event): void {
  pauseAutoRotate();
  dismissLookHint(true);
}
