// Pure rules of scene changes: the arrival view, the transition speed and the zoom-in field of view.

import type { NavigationHotspot, TourScene, ViewState } from '../../../../document/index.ts';
import { clamp, normalisedFov, normalisedPitch, normalisedYaw } from '../../core/math.ts';
import type { ViewLike } from '../../core/view.ts';

/** The view on arrival: the given view (a link's target view or a deep link), else the scene's start. */
export function arrivalViewFor(scene: Pick<TourScene, 'initialView'> | undefined, arrival?: ViewLike | null): ViewState {
  const source: ViewLike = arrival ?? scene?.initialView ?? { yaw: 0, pitch: 0, fov: 75 };
  return { yaw: normalisedYaw(source.yaw), pitch: normalisedPitch(source.pitch), fov: normalisedFov(source.fov) };
}

/** A link's transition speed: `transitionSpeedMs` or 450, within 200…1000 ms. */
export function transitionSpeedMs(hotspot: Pick<NavigationHotspot, 'transitionSpeedMs'>): number {
  const speed = hotspot.transitionSpeedMs;
  return clamp(typeof speed === 'number' && Number.isFinite(speed) && speed !== 0 ? speed : 450, 200, 1000);
}

export function zoomInFov(fov: number): number {
  return Math.max(15, fov * 0.3);
}

export type TransitionKind = 'zoom' | 'fade' | 'crossfade' | 'plain';

/** Which transition a scene link runs (zoom and fade only outside VR). */
export function transitionKind(effect: unknown, vrActive: boolean): TransitionKind {
  if (effect === 'crossfade') return 'crossfade';
  if (!vrActive && (effect === 'zoom' || effect === 'fade')) return effect;
  return 'plain';
}

/** The incoming picture's opacity during a cross-fade: smoothstep of the time since it started, so a
 *  stalled frame moves it on as far as the clock did. */
export function crossfadeOpacity(startedAt: number, now: number, durationMs: number): number {
  const t = Math.min(1, Math.max(0, (now - startedAt) / Math.max(1, durationMs)));
  return t * t * (3 - 2 * t);
}
