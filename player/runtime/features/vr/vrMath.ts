// Pure timing and geometry rules of VR mode: hover hold, entrance pop, pulse rings, standing-arrow
// chevrons, the comfort fade's step, the title card's opacity, the head direction and how a click on
// the stereo view maps into its eye. Nothing here touches the page or three.js.

export const POINTED_SCALE = 1.15;
export const HOVER_HOLD_MS = 300;
export const HOVER_EASE = 0.22;
export const ENTRANCE_IN_VIEW = 0.72;
export const ENTRANCE_OUT_OF_VIEW = 0.45;
export const ENTRANCE_POP_MS = 460;
export const ENTRANCE_STAGGER_MS = 70;
export const ENTRANCE_MAX_STEPS = 6;
export const PULSE_PERIOD_MS = 1800;
export const VR_FLOW_MS = 1600;
export const VR_FLOW_GAP_MS = 220;
export const CONTROLLER_RAY_LENGTH = 5;
export const FADE_TO_BLACK_MS = 220;
export const FADE_BACK_MS = 380;
export const FADE_GRACE_MS = 500;
export const VR_TITLE_TIMING = { fadeIn: 400, hold: 2600, fadeOut: 700 } as const;

/** Whether an object last pointed at `lastHitAt` still counts as pointed at (0 = never). */
export function hoverHeld(lastHitAt: number, now: number): boolean {
  return lastHitAt > 0 && now - lastHitAt < HOVER_HOLD_MS;
}

/** The entrance pop at progress t (0…1): an ease-out with a small overshoot; 0.001 before it starts. */
export function entrancePop(t: number): number {
  if (t <= 0) return 0.001;
  const u = Math.min(1, t) - 1;
  return 1 + 2.2 * u * u * u + 1.2 * u * u;
}

/** Start of the n-th entrance begun in one frame (counting from 0). */
export function entranceDelayMs(n: number): number {
  return Math.min(n, ENTRANCE_MAX_STEPS) * ENTRANCE_STAGGER_MS;
}

/** A pulse ring's phase (0…1) at a time, with its offset in periods. */
export function pulsePhase(now: number, offset: number): number {
  return (((now / PULSE_PERIOD_MS + offset) % 1) + 1) % 1;
}

/** Brightness and phase of a standing-arrow chevron: each runs the flow 220 ms after the one before. */
export function standingChevronFlow(now: number, index: number): { light: number; phase: number } {
  const phase = ((((now - index * VR_FLOW_GAP_MS) % VR_FLOW_MS) + VR_FLOW_MS) % VR_FLOW_MS) / VR_FLOW_MS;
  let light: number;
  if (phase < 0.35) light = 0.4 + (0.6 * phase) / 0.35;
  else if (phase <= 0.7) light = 1;
  else light = 1 - (0.6 * (phase - 0.7)) / 0.3;
  return { light, phase };
}

/** One step of the comfort fade toward its target at `rate` per millisecond, snapping when close. */
export function fadeStep(value: number, target: number, rate: number, dtMs: number): number {
  const step = rate * dtMs;
  if (Math.abs(target - value) <= step) return target;
  return value + Math.sign(target - value) * step;
}

/** The title card's opacity `elapsed` ms after it appeared, or null once it is over. */
export function titleOpacity(elapsed: number): number | null {
  const { fadeIn, hold, fadeOut } = VR_TITLE_TIMING;
  if (elapsed < 0) return 0;
  if (elapsed < fadeIn) return elapsed / fadeIn;
  if (elapsed < fadeIn + hold) return 1;
  if (elapsed < fadeIn + hold + fadeOut) return 1 - (elapsed - fadeIn - hold) / fadeOut;
  return null;
}

/** Head yaw and pitch (degrees) of a forward direction. */
export function headAngles(forward: { x: number; y: number; z: number }): { yaw: number; pitch: number } {
  return {
    yaw: (Math.atan2(forward.x, 0 - forward.z) * 180) / Math.PI,
    pitch: (Math.asin(Math.max(-1, Math.min(1, forward.y))) * 180) / Math.PI,
  };
}

/** A click on the side-by-side view as normalised device coordinates within the eye it fell in. */
export function stereoClickNdc(x: number, y: number, width: number, height: number): { x: number; y: number } {
  const eyeWidth = width / 2;
  const inEye = x >= eyeWidth ? x - eyeWidth : x;
  return { x: (inEye / eyeWidth) * 2 - 1, y: -(y / height) * 2 + 1 };
}

/** The two viewports of the side-by-side view: the left eye gets floor(width / 2), the right the rest. */
export function stereoViewports(width: number, height: number): Array<[number, number, number, number]> {
  const w = Math.max(1, Math.floor(width));
  const h = Math.max(1, Math.floor(height));
  const eye = Math.floor(w / 2);
  return [
    [0, 0, eye, h],
    [eye, 0, w - eye, h],
  ];
}
