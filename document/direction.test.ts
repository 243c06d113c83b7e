import { describe, expect, it } from 'vitest';
import { directionAtFraction, directionOfPoint, equirectFraction, shortestYawDelta, sphericalPosition, wrapYaw } from './direction.ts';

describe('view direction', () => {
  it.each([
    [0, 0, { x: 0, y: 0, z: -1 }],
    [90, 0, { x: 1, y: 0, z: 0 }],
    [-90, 0, { x: -1, y: 0, z: 0 }],
    [180, 0, { x: 0, y: 0, z: 1 }],
    [0, 90, { x: 0, y: 1, z: 0 }],
  ])('yaw %d pitch %d points at %o', (yaw, pitch, expected) => {
    const p = sphericalPosition(yaw, pitch, 1);
    expect(p.x).toBeCloseTo(expected.x, 12);
    expect(p.y).toBeCloseTo(expected.y, 12);
    expect(p.z).toBeCloseTo(expected.z, 12);
  });

  it('round-trips directions through 3D points at any radius', () => {
    for (const [yaw, pitch] of [[37, 12], [-150, -45], [179, 80], [-5, 0]]) {
      const back = directionOfPoint(sphericalPosition(yaw, pitch, 8));
      expect(back.yaw).toBeCloseTo(yaw, 9);
      expect(back.pitch).toBeCloseTo(pitch, 9);
    }
    expect(directionOfPoint({ x: 0, y: 0, z: 0 })).toEqual({ yaw: 0, pitch: 0 });
  });

  it('places yaw 90 at the left edge, 0 at three quarters and -90 in the middle of the picture', () => {
    expect(equirectFraction(90, 0).u).toBe(0);
    expect(equirectFraction(0, 0).u).toBe(0.75);
    expect(equirectFraction(-90, 0).u).toBe(0.5);
    expect(equirectFraction(0, 90).v).toBe(0);
    expect(equirectFraction(0, -90).v).toBe(1);
    expect(equirectFraction(0, 0).v).toBe(0.5);
  });

  it('reads directions back from picture fractions', () => {
    for (const [yaw, pitch] of [[0, 0], [45, 30], [-120, -60], [170, 5]]) {
      const f = equirectFraction(yaw, pitch);
      const d = directionAtFraction(f.u, f.v);
      expect(d.yaw).toBeCloseTo(yaw, 9);
      expect(d.pitch).toBeCloseTo(pitch, 9);
    }
  });

  it.each([
    [190, -170],
    [-190, 170],
    [180, 180],
    [540, 180],
    [-180, -180],
    [360, 0],
    [Number.NaN, 0],
  ])('wraps yaw %d to %d', (input, expected) => {
    expect(wrapYaw(input)).toBe(expected);
  });

  it('takes the short way between yaws', () => {
    expect(shortestYawDelta(170, -170)).toBe(20);
    expect(shortestYawDelta(-170, 170)).toBe(-20);
    expect(shortestYawDelta(10, 30)).toBe(20);
    expect(shortestYawDelta(0, 180)).toBe(-180);
  });
});
