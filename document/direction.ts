// The one view-direction convention of the tour.
//
// A direction is a yaw and a pitch in degrees: yaw grows to the right, pitch up. In 3D (right-handed,
// y up) yaw 0 / pitch 0 looks along −z and yaw 90 along +x:
//   (r·sin yaw·cos pitch, r·sin pitch, −r·cos yaw·cos pitch)
// On an equirectangular picture yaw Y lies at the horizontal fraction ((Y − 90) / 360) mod 1 from the
// left edge and pitch P at (90 − P) / 180 from the top.

import type { ViewDirection } from './types.ts';

export interface Point3 {
  x: number;
  y: number;
  z: number;
}

/** Horizontal (`u`, from the left edge) and vertical (`v`, from the top) fractions of a picture. */
export interface PictureFraction {
  u: number;
  v: number;
}

const DEG = Math.PI / 180;

/** Floating-point modulo whose result is never negative. */
function positiveModulo(value: number, divisor: number): number {
  const r = value % divisor;
  return r < 0 ? r + divisor : r;
}

/** The point at `radius` in the direction (yaw, pitch), in degrees. */
export function sphericalPosition(yaw: number, pitch: number, radius = 1): Point3 {
  const y = yaw * DEG;
  const p = pitch * DEG;
  return {
    x: radius * Math.sin(y) * Math.cos(p),
    y: radius * Math.sin(p),
    z: -radius * Math.cos(y) * Math.cos(p),
  };
}

/** The direction (degrees) of a point seen from the origin; the origin itself gives yaw 0, pitch 0. */
export function directionOfPoint(point: Point3): ViewDirection {
  const r = Math.hypot(point.x, point.y, point.z);
  if (!(r > 0) || !Number.isFinite(r)) return { yaw: 0, pitch: 0 };
  const yaw = Math.atan2(point.x, -point.z) / DEG;
  const pitch = Math.asin(Math.max(-1, Math.min(1, point.y / r))) / DEG;
  // atan2 gives −180 for a point exactly behind with x = −0; keep yaw in −180…180 either way.
  return { yaw: yaw === 0 ? 0 : yaw, pitch: pitch === 0 ? 0 : pitch };
}

/** Where a direction lies on an equirectangular picture, as fractions 0…1 (u < 1). */
export function equirectFraction(yaw: number, pitch: number): PictureFraction {
  const u = positiveModulo((yaw - 90) / 360, 1);
  const clampedPitch = Math.max(-90, Math.min(90, pitch));
  return { u, v: (90 - clampedPitch) / 180 };
}

/** The direction shown at the fractions (u from the left edge, v from the top) of a picture. */
export function directionAtFraction(u: number, v: number): ViewDirection {
  const yaw = wrapYaw(u * 360 + 90);
  const pitch = 90 - Math.max(0, Math.min(1, v)) * 180;
  return { yaw, pitch: pitch === 0 ? 0 : pitch };
}

/**
 * Brings a yaw into −180…180: w = ((y + 180) mod 360, made non-negative) − 180, where a result of −180
 * for a positive input becomes 180. A value that is not a finite number gives 0.
 */
export function wrapYaw(yaw: number): number {
  if (!Number.isFinite(yaw)) return 0;
  const w = positiveModulo(yaw + 180, 360) - 180;
  if (w === -180 && yaw > 0) return 180;
  return w === 0 ? 0 : w;
}

/** The signed turn (−180…180) that takes yaw `from` to yaw `to` the short way. */
export function shortestYawDelta(from: number, to: number): number {
  const d = positiveModulo(positiveModulo(to - from, 360) + 540, 360) - 180;
  return d === 0 ? 0 : d;
}
