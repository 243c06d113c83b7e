// The view every part reads, and its only writer. Yaw accumulates without wrapping, pitch stays within
// ±75°, the field of view is vertical. A value that is not a finite number is ignored on its own, so no
// caller can leave the view broken.

import { clamp, PITCH_LIMIT } from './math.ts';

export interface ViewAngles {
  yaw: number;
  pitch: number;
  fov: number;
}

/** A view as it arrives from a document, a link or a plug-in: any field may be missing or no number. */
export interface ViewLike {
  yaw?: unknown;
  pitch?: unknown;
  fov?: unknown;
}

export interface ViewState extends Readonly<ViewAngles> {
  /** Takes each finite number given (pitch clamped to ±75°), then shows the view. */
  set(next: ViewLike): void;
}

function finite(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

export function createViewState(show: (view: ViewAngles) => void): ViewState {
  const angles: ViewAngles = { yaw: 0, pitch: 0, fov: 75 };
  return {
    get yaw() {
      return angles.yaw;
    },
    get pitch() {
      return angles.pitch;
    },
    get fov() {
      return angles.fov;
    },
    set(next) {
      if (finite(next.yaw)) angles.yaw = next.yaw;
      if (finite(next.pitch)) angles.pitch = clamp(next.pitch, -PITCH_LIMIT, PITCH_LIMIT);
      if (finite(next.fov) && next.fov > 0) angles.fov = next.fov;
      show(angles);
    },
  };
}
