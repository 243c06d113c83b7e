// Pure view maths of the player: clamps, angle wrapping, easing, drag and wheel rules, marker scale
// and the phone-orientation direction. Nothing here touches the page or three.js.

export { shortestYawDelta, sphericalPosition } from '../../../document/index.ts';

export const PITCH_LIMIT = 75;
export const MIN_FOV = 38;
export const MAX_FOV = 95;
export const DEFAULT_FOV = 75;
export const DRAG_YAW_PER_PIXEL = 0.14;
export const DRAG_PITCH_PER_PIXEL = 0.12;
export const CLICK_SLOP_PX = 6;
export const WHEEL_FOV_STEP = 4;
export const KEY_YAW_STEP = 8;
export const KEY_PITCH_STEP = 5;

export function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

export { wrapDegrees } from '../../present/angles.ts';

export function easeInOutQuad(t: number): number {
  return t < 0.5 ? 2 * t * t : 1 - Math.pow(-2 * t + 2, 2) / 2;
}

export function easeInOutCubic(t: number): number {
  return t < 0.5 ? 4 * t * t * t : 1 - Math.pow(-2 * t + 2, 3) / 2;
}

/** The view while dragging: the picture follows the pointer. */
export function draggedView(startYaw: number, startPitch: number, dx: number, dy: number): { yaw: number; pitch: number } {
  return {
    yaw: startYaw - dx * DRAG_YAW_PER_PIXEL,
    pitch: clamp(startPitch + dy * DRAG_PITCH_PER_PIXEL, -PITCH_LIMIT, PITCH_LIMIT),
  };
}

/** Whether a press and release this far apart (CSS px) still count as a click. */
export function isClickDistance(dx: number, dy: number): boolean {
  return Math.hypot(dx, dy) <= CLICK_SLOP_PX;
}

/** One 4° step per wheel event whatever its size; scrolling down widens the view. */
export function wheelFov(fov: number, deltaY: number): number {
  return clamp(fov + WHEEL_FOV_STEP * Math.sign(deltaY), MIN_FOV, MAX_FOV);
}

/** Page marker scale: markers keep their apparent size across widths and grow when zoomed in. */
export function hotspotZoomScale(stageWidth: number, fov: number): number {
  return clamp((stageWidth / 1440) * (75 / fov), 0.55, 1.85);
}

/** `fov` of a visitor, link or scene start: clamped, 75 when not a finite number. */
export function normalisedFov(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? clamp(value, MIN_FOV, MAX_FOV) : DEFAULT_FOV;
}

export function normalisedPitch(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? clamp(value, -PITCH_LIMIT, PITCH_LIMIT) : 0;
}

export function normalisedYaw(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

// Phone orientation ---------------------------------------------------------------------------------

type Quaternion = [number, number, number, number]; // x, y, z, w

const DEG = Math.PI / 180;
const HALF_SQRT = Math.sqrt(0.5);
const q: Quaternion = [0, 0, 0, 1];
const scratch: Quaternion = [0, 0, 0, 1];

function multiplyInto(a: Quaternion, bx: number, by: number, bz: number, bw: number): void {
  const [ax, ay, az, aw] = a;
  a[0] = ax * bw + aw * bx + ay * bz - az * by;
  a[1] = ay * bw + aw * by + az * bx - ax * bz;
  a[2] = az * bw + aw * bz + ax * by - ay * bx;
  a[3] = aw * bw - ax * bx - ay * by - az * bz;
}

/**
 * The view direction of a phone held with the given orientation angles (degrees) on a screen turned by
 * `screenAngle`: Euler (beta, alpha, −gamma) in order YXZ, turned so the camera looks out of the back of
 * the device, then counter-rotated by the screen angle about z. Reuses its working objects.
 */
export function deviceLookDirection(alpha: number, beta: number, gamma: number, screenAngle: number): { yaw: number; pitch: number } {
  const x = beta * DEG;
  const y = alpha * DEG;
  const z = -gamma * DEG;
  const c1 = Math.cos(x / 2), c2 = Math.cos(y / 2), c3 = Math.cos(z / 2);
  const s1 = Math.sin(x / 2), s2 = Math.sin(y / 2), s3 = Math.sin(z / 2);
  // Euler order YXZ to quaternion (as three.js does it).
  q[0] = s1 * c2 * c3 + c1 * s2 * s3;
  q[1] = c1 * s2 * c3 - s1 * c2 * s3;
  q[2] = c1 * c2 * s3 - s1 * s2 * c3;
  q[3] = c1 * c2 * c3 + s1 * s2 * s3;
  multiplyInto(q, -HALF_SQRT, 0, 0, HALF_SQRT);
  const half = (-screenAngle * DEG) / 2;
  multiplyInto(q, 0, 0, Math.sin(half), Math.cos(half));
  // Rotate (0, 0, −1) by q: v' = v + 2w(u×v) + 2u×(u×v), u = (qx, qy, qz).
  const [qx, qy, qz, qw] = q;
  scratch[0] = -qy; // u × v with v = (0, 0, −1): (qy·(−1) − qz·0, qz·0 − qx·(−1), 0)
  scratch[1] = qx;
  scratch[2] = 0;
  const cx = scratch[0], cy = scratch[1], cz = scratch[2];
  const fx = 2 * qw * cx + 2 * (qy * cz - qz * cy);
  const fy = 2 * qw * cy + 2 * (qz * cx - qx * cz);
  const fz = -1 + 2 * qw * cz + 2 * (qx * cy - qy * cx);
  return { yaw: Math.atan2(fx, -fz) / DEG, pitch: Math.asin(clamp(fy, -1, 1)) / DEG };
}
