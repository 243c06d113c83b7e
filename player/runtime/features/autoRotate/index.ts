// Auto-rotation: the welcome page's slow turn, and the idle turn of the tour when the author enabled it.
// Visitor input, scene changes and a guiding plug-in restart the idle wait.

import type { PlayerCore } from '../../core/index.ts';
import { assetById, sourceForAsset } from '../../core/lookups.ts';
import { welcomeBackgroundTurns } from '../../shared/welcomeStyle.ts';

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
  reducedMotion: boolean;
}

/** Degrees to add to yaw this frame, given the capped elapsed time and the conditions. */
export function autoRotateDelta(elapsedMs: number, c: AutoRotateConditions): number {
  const step = Math.min(MAX_ROTATE_STEP_MS, Math.max(0, elapsedMs));
  if (c.welcomeRotating) {
    if (!c.dragging && c.pageVisible && !c.loading && !c.reducedMotion) {
      return (WELCOME_ROTATE_DEGREES_PER_SECOND * step) / 1000;
    }
    return 0;
  }
  if (!c.autoRotateSetting || c.guidedTourRunning || c.motionActive || c.dragging || !c.pageVisible) return 0;
  if (!c.chromeVisible || c.loading || c.panelOpen || c.idleMs < AUTO_ROTATE_IDLE_MS) return 0;
  return (AUTO_ROTATE_DEGREES_PER_SECOND * step) / 1000;
}

export function installAutoRotate(core: PlayerCore): void {
  const { modes, config, view } = core;
  const page = config.project.welcomePage;
  const welcomeTurns = welcomeBackgroundTurns(page, Boolean(sourceForAsset(assetById(page?.backgroundAssetId))));
  let lastPauseAt = 0;
  let lastStepAt = -1;
  const pause = () => (lastPauseAt = performance.now());
  core.events.on('visitorInput', pause);
  core.events.on('sceneWillOpen', pause);
  // The idle wait starts again when a guided tour ends.
  modes.watch('guidedTour', pause);

  core.frame.add('turn', () => {
    const now = performance.now();
    const elapsed = lastStepAt < 0 ? 0 : now - lastStepAt;
    lastStepAt = now;
    const delta = autoRotateDelta(elapsed, {
      welcomeRotating: welcomeTurns && modes.is('welcome'),
      dragging: modes.is('dragging'),
      pageVisible: document.visibilityState !== 'hidden',
      loading: modes.is('loading'),
      autoRotateSetting: config.settings.autoRotate,
      guidedTourRunning: modes.is('guidedTour'),
      motionActive: modes.is('motion'),
      chromeVisible: modes.is('chrome'),
      panelOpen: modes.is('panelOpen'),
      idleMs: now - lastPauseAt,
      reducedMotion: config.prefersReducedMotion,
    });
    if (delta !== 0) view.set({ yaw: view.yaw + delta });
  });
}
