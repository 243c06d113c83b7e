// Auto-rotation: the welcome page's slow turn, and the idle turn of the tour when the author enabled it.

import { isShown, byId } from '../../core/dom.ts';
import { runtimeFlags, view } from '../../core/state.ts';

export const AUTO_ROTATE_DEGREES_PER_SECOND = 3;
export const AUTO_ROTATE_IDLE_MS = 4000;
export const WELCOME_ROTATE_DEGREES_PER_SECOND = 2.5;
export const MAX_ROTATE_STEP_MS = 100;

export interface AutoRotateConditions {
  welcomeRotating: boolean;
  dragging: boolean;
  pageVisible: boolean;
  loading: boolean;
  autoRotateSetting: boolean;
  guidedTourRunning: boolean;
  motionActive: boolean;
  chromeVisible: boolean;
  panelOpen: boolean;
  idleMs: number;
}

/** Degrees to add to yaw this frame, given the capped elapsed time and the conditions. */
export function autoRotateDelta(elapsedMs: number, c: AutoRotateConditions): number {
  const step = Math.min(MAX_ROTATE_STEP_MS, Math.max(0, elapsedMs));
  if (c.welcomeRotating) {
    if (!c.dragging && c.pageVisible && !c.loading && !runtimeFlags.prefersReducedMotion) {
      return (WELCOME_ROTATE_DEGREES_PER_SECOND * step) / 1000;
    }
    return 0;
  }
  if (!c.autoRotateSetting || c.guidedTourRunning || c.motionActive || c.dragging || !c.pageVisible) return 0;
  if (!c.chromeVisible || c.loading || c.panelOpen || c.idleMs < AUTO_ROTATE_IDLE_MS) return 0;
  return (AUTO_ROTATE_DEGREES_PER_SECOND * step) / 1000;
}

const clock = { lastPauseAt: 0, lastStepAt: -1 };

/** Restarts the idle wait (visitor input, wheel, scene openings, `setView`). */
export function pauseAutoRotate(): void {
  clock.lastPauseAt = performance.now();
}

/** Hooks the rest of the runtime fills in, so this module stays free of the page wiring. */
export const autoRotateHooks = {
  conditions: (): Omit<AutoRotateConditions, 'idleMs' | 'loading' | 'pageVisible'> => ({
    welcomeRotating: false,
    dragging: false,
    autoRotateSetting: false,
    guidedTourRunning: false,
    motionActive: false,
    chromeVisible: true,
    panelOpen: false,
  }),
  updateCamera: (): void => {},
};

export function stepAutoRotate(): void {
  const now = performance.now();
  const elapsed = clock.lastStepAt < 0 ? 0 : now - clock.lastStepAt;
  clock.lastStepAt = now;
  const delta = autoRotateDelta(elapsed, {
    ...autoRotateHooks.conditions(),
    loading: isShown(byId('loading')),
    pageVisible: document.visibilityState !== 'hidden',
    idleMs: now - clock.lastPauseAt,
  });
  if (delta !== 0) {
    view.yaw += delta;
    autoRotateHooks.updateCamera();
  }
}
