// The dock's rules without a page or three.js: which tiles it has, where it sits for the tour's `vrHud`
// settings, and one frame of its motion: world-anchored, gliding back only after a real turn, shown
// for a while on entering and then only when looked at or pointed at.

import { shortestYawDelta } from '../../shared/headAngles.ts';

export type DockAction = 'tour' | 'map' | 'restart' | 'exit';

export interface DockTile {
  action: DockAction;
  label: string;
  danger: boolean;
}

export const VR_DOCK = {
  distance: 1.0,
  tile: 0.12,
  gap: 0.014,
  padding: 0.016,
  recenterDegrees: 50,
  settleDegrees: 2,
  followPerSecond: 4,
  revealRadians: 0.38,
  introMs: 4000,
  fadePerSecond: 8,
} as const;

/** The tiles in order: Tour only when the tour has guided stops and training is not under way. */
export function dockTiles(hasGuidedTour: boolean): DockTile[] {
  return [
    ...(hasGuidedTour ? [{ action: 'tour' as const, label: 'Tour', danger: false }] : []),
    { action: 'map', label: 'Map', danger: false },
    { action: 'restart', label: 'Restart', danger: false },
    { action: 'exit', label: 'Exit VR', danger: true },
  ];
}

/** The dock's pitch and yaw offset from the head (degrees) for the tour's `vrHud` settings. */
export function dockPlacement(hud: { side?: unknown; height?: unknown } | null | undefined): { pitch: number; yawOffset: number } {
  const pitch = hud?.height === 'upper' ? -20 : hud?.height === 'lower' ? -40 : -30;
  return { pitch, yawOffset: hud?.side === 'left' ? -14 : 14 };
}

/** The dock's width and height (metres) for a number of tiles. */
export function dockSize(count: number): { width: number; height: number } {
  return {
    width: count * VR_DOCK.tile + (count - 1) * VR_DOCK.gap + 2 * VR_DOCK.padding,
    height: VR_DOCK.tile + 2 * VR_DOCK.padding,
  };
}

/** A tile's centre along the dock (metres from its middle). */
export function tileX(index: number, count: number): number {
  return -dockSize(count).width / 2 + VR_DOCK.padding + VR_DOCK.tile / 2 + index * (VR_DOCK.tile + VR_DOCK.gap);
}

export interface DockState {
  /** Where the dock stands (degrees), or null before its first frame of a VR visit. */
  yaw: number | null;
  recentering: boolean;
  opacity: number;
  introEndsAt: number;
}

export const DOCK_START: DockState = { yaw: null, recentering: false, opacity: 1, introEndsAt: 0 };

export interface DockInputs {
  now: number;
  /** Seconds since the last frame (capped by the caller). */
  dt: number;
  headYaw: number;
  yawOffset: number;
  /** A tile is pointed at, or the visitor looks at the dock. */
  attended: boolean;
}

/** One frame of the dock: its yaw (placed on the first frame, gliding back after a large turn) and opacity. */
export function stepDock(state: DockState, input: DockInputs): DockState {
  const wanted = input.headYaw + input.yawOffset;
  if (state.yaw === null) return { yaw: wanted, recentering: false, opacity: 1, introEndsAt: input.now + VR_DOCK.introMs };
  let { yaw, recentering } = state;
  const offBy = shortestYawDelta(yaw, wanted);
  if (Math.abs(offBy) > VR_DOCK.recenterDegrees) recentering = true;
  if (recentering) {
    yaw += offBy * Math.min(1, input.dt * VR_DOCK.followPerSecond);
    if (Math.abs(shortestYawDelta(yaw, wanted)) < VR_DOCK.settleDegrees) recentering = false;
  }
  const target = input.attended || input.now < state.introEndsAt ? 1 : 0;
  const opacity = state.opacity + (target - state.opacity) * Math.min(1, input.dt * VR_DOCK.fadePerSecond);
  return { yaw, recentering, opacity, introEndsAt: state.introEndsAt };
}
