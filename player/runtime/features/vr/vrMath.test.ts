import { describe, expect, it } from 'vitest';
import {
  entranceDelayMs,
  entrancePop,
  fadeStep,
  headAngles,
  hoverHeld,
  pulsePhase,
  standingChevronFlow,
  stereoClickNdc,
  stereoViewports,
  titleOpacity,
} from './vrMath.ts';

describe('hover hold', () => {
  it.each([
    [0, 100, false],
    [1000, 1000, true],
    [1000, 1299, true],
    [1000, 1300, false],
  ])('pointed at %d, now %d → %s', (last, now, held) => {
    expect(hoverHeld(last, now)).toBe(held);
  });
});

describe('entrance', () => {
  it.each([
    [-0.5, 0.001],
    [0, 0.001],
    [1, 1],
    [2, 1],
  ])('pop at t=%d is %d', (t, pop) => {
    expect(entrancePop(t)).toBeCloseTo(pop, 9);
  });

  it('overshoots a little on the way', () => {
    const peak = Math.max(...Array.from({ length: 101 }, (_, i) => entrancePop(i / 100)));
    expect(peak).toBeGreaterThan(1.01);
    expect(peak).toBeLessThan(1.2);
  });

  it('staggers neighbours 70 ms apart, at most six steps', () => {
    expect([0, 1, 5, 6, 7, 20].map(entranceDelayMs)).toEqual([0, 70, 350, 420, 420, 420]);
  });
});

describe('pulse rings and chevrons', () => {
  it.each([
    [0, 0, 0],
    [900, 0, 0.5],
    [900, 0.5, 0],
    [-450, 0, 0.75],
  ])('ring phase at %d ms with offset %d is %d', (now, offset, phase) => {
    expect(pulsePhase(now, offset)).toBeCloseTo(phase, 9);
  });

  it.each([
    [0, 0, 0.4],
    [560, 0, 1],
    [1120, 0, 1],
    [1600 * 0.85, 0, 0.7],
    [220, 1, 0.4],
  ])('chevron light at %d ms, chevron %d is %d', (now, index, light) => {
    expect(standingChevronFlow(now, index).light).toBeCloseTo(light, 9);
  });
});

describe('comfort fade and title', () => {
  it.each([
    ['steps toward black', 0, 1, 1 / 220, 16, 16 / 220],
    ['steps back toward clear', 1, 0, 1 / 380, 38, 0.9],
    ['snaps when closer than a step', 0.99, 1, 1 / 220, 16, 1],
    ['stays at its target', 0, 0, 1, 16, 0],
  ])('%s', (_title, value, target, rate, dt, expected) => {
    expect(fadeStep(value, target, rate, dt)).toBeCloseTo(expected, 9);
  });

  it.each([
    [0, 0],
    [200, 0.5],
    [400, 1],
    [2999, 1],
    [3350, 0.5],
    [3700, null],
  ])('title opacity at %d ms is %s', (elapsed, opacity) => {
    const value = titleOpacity(elapsed);
    if (opacity === null) expect(value).toBeNull();
    else expect(value).toBeCloseTo(opacity, 9);
  });
});

describe('head direction and the stereo view', () => {
  it.each([
    [{ x: 0, y: 0, z: -1 }, 0, 0],
    [{ x: 1, y: 0, z: 0 }, 90, 0],
    [{ x: 0, y: 0, z: 1 }, 180, 0],
    [{ x: 0, y: 1, z: 0 }, 0, 90],
  ])('forward %o is yaw %d pitch %d', (forward, yaw, pitch) => {
    const angles = headAngles(forward);
    expect(angles.yaw).toBeCloseTo(yaw, 9);
    expect(angles.pitch).toBeCloseTo(pitch, 9);
  });

  it.each([
    ['left eye centre', 200, 150, { x: 0, y: 0 }],
    ['right eye centre', 600, 150, { x: 0, y: 0 }],
    ['right eye left edge', 400, 0, { x: -1, y: 1 }],
    ['left eye bottom right', 399, 300, { x: 0.995, y: -1 }],
  ])('a click at the %s', (_title, x, y, ndc) => {
    const result = stereoClickNdc(x, y, 800, 300);
    expect(result.x).toBeCloseTo(ndc.x, 9);
    expect(result.y).toBeCloseTo(ndc.y, 9);
  });

  it('splits an odd width into floor(width / 2) and the rest', () => {
    expect(stereoViewports(801.6, 300.4)).toEqual([
      [0, 0, 400, 300],
      [400, 0, 401, 300],
    ]);
    expect(stereoViewports(0, 0)).toEqual([
      [0, 0, 0, 1],
      [0, 0, 1, 1],
    ]);
  });
});
