import { describe, expect, it } from 'vitest';
import { Euler, Quaternion, Vector3 } from 'three';
import {
  deviceLookDirection,
  draggedView,
  easeInOutCubic,
  easeInOutQuad,
  hotspotZoomScale,
  isClickDistance,
  shortestYawDelta,
  sphericalPosition,
  wheelFov,
  wrapDegrees,
} from './math.ts';

describe('direction mapping', () => {
  it.each([
    [0, 0, [0, 0, -1]],
    [90, 0, [1, 0, 0]],
    [180, 0, [0, 0, 1]],
    [-90, 0, [-1, 0, 0]],
    [0, 90, [0, 1, 0]],
  ])('yaw %d, pitch %d points at %j', (yaw, pitch, expected) => {
    const p = sphericalPosition(yaw, pitch, 1);
    expect(p.x).toBeCloseTo(expected[0]!, 9);
    expect(p.y).toBeCloseTo(expected[1]!, 9);
    expect(p.z).toBeCloseTo(expected[2]!, 9);
  });
});

describe('pointer and wheel', () => {
  it('turns the view against the drag and clamps the pitch', () => {
    expect(draggedView(0, 0, 100, 0).yaw).toBeCloseTo(-14, 10);
    expect(draggedView(10, 0, 0, 100).pitch).toBeCloseTo(12, 10);
    expect(draggedView(0, 70, 0, 100).pitch).toBe(75);
  });

  it('still clicks 6 px apart but not 7', () => {
    expect(isClickDistance(6, 0)).toBe(true);
    expect(isClickDistance(0, 7)).toBe(false);
    expect(isClickDistance(3.6, 4.8)).toBe(true);
    expect(isClickDistance(4.5, 4.5)).toBe(false);
  });

  it('steps the field of view by 4° per event within 38…95', () => {
    let fov = 75;
    for (let i = 0; i < 10; i++) fov = wheelFov(fov, 500);
    expect(fov).toBe(95);
    for (let i = 0; i < 20; i++) fov = wheelFov(fov, -1);
    expect(fov).toBe(38);
    expect(wheelFov(75, 0.01)).toBe(79);
  });

  it.each([
    [1440, 75, 1],
    [720, 75, 0.55],
    [2880, 38, 1.85],
  ])('gives a marker scale for width %d at fov %d', (width, fov, scale) => {
    expect(hotspotZoomScale(width, fov)).toBeCloseTo(scale, 10);
  });
});

describe('angles and easing', () => {
  it.each([
    [10, 350, -20],
    [350, 10, 20],
    [0, 180, -180],
    [-170, 170, -20],
    [725, 0, -5],
  ])('shortest yaw delta from %d to %d is %d', (from, to, delta) => {
    expect(shortestYawDelta(from, to)).toBeCloseTo(delta, 10);
  });

  it('wraps degrees into −180…180', () => {
    expect(wrapDegrees(725)).toBe(5);
    expect(wrapDegrees(-190.26)).toBeCloseTo(169.74, 10);
    expect(wrapDegrees(180)).toBe(-180);
  });

  it('eases symmetrically', () => {
    expect(easeInOutQuad(0.25)).toBeCloseTo(0.125);
    expect(easeInOutQuad(0.75)).toBeCloseTo(0.875);
    expect(easeInOutCubic(0.5)).toBeCloseTo(0.5);
    expect(easeInOutCubic(1)).toBe(1);
  });
});

describe('phone orientation', () => {
  function reference(alpha: number, beta: number, gamma: number, screenAngle: number) {
    const d = Math.PI / 180;
    const q = new Quaternion().setFromEuler(new Euler(beta * d, alpha * d, -gamma * d, 'YXZ'));
    q.multiply(new Quaternion(-Math.sqrt(0.5), 0, 0, Math.sqrt(0.5)));
    q.multiply(new Quaternion().setFromAxisAngle(new Vector3(0, 0, 1), -screenAngle * d));
    const f = new Vector3(0, 0, -1).applyQuaternion(q);
    return { yaw: Math.atan2(f.x, -f.z) / d, pitch: Math.asin(Math.max(-1, Math.min(1, f.y))) / d };
  }

  it.each([
    [0, 90, 0, 0],
    [90, 90, 0, 0],
    [30, 60, 10, 0],
    [200, 120, -30, 90],
    [45, 80, 20, -90],
  ])('matches the quaternion construction for alpha %d beta %d gamma %d screen %d', (a, b, g, s) => {
    const ours = deviceLookDirection(a, b, g, s);
    const theirs = reference(a, b, g, s);
    expect(ours.yaw).toBeCloseTo(theirs.yaw, 6);
    expect(ours.pitch).toBeCloseTo(theirs.pitch, 6);
  });

  it('looks ahead with an upright phone and left when turned left', () => {
    expect(deviceLookDirection(0, 90, 0, 0).pitch).toBeCloseTo(0, 6);
    expect(deviceLookDirection(0, 90, 0, 0).yaw).toBeCloseTo(0, 6);
    expect(deviceLookDirection(90, 90, 0, 0).yaw).toBeCloseTo(-90, 6);
  });
});
