import { describe, expect, it } from 'vitest';
import { arrivalViewFor, crossfadeOpacity, transitionKind, transitionSpeedMs, zoomInFov } from './views.ts';
import type { TourScene } from '../../../../document/index.ts';

describe('arrival view', () => {
  const scene = { initialView: { yaw: 40, pitch: 5, fov: 60 } };
  it.each([
    ['a link target view wins', scene, { yaw: 10, pitch: 2, fov: 50 }, { yaw: 10, pitch: 2, fov: 50 }],
    ['else the scene start', scene, null, { yaw: 40, pitch: 5, fov: 60 }],
    ['else straight ahead', {}, null, { yaw: 0, pitch: 0, fov: 75 }],
    ['pitch and fov are clamped, yaw is not wrapped', {}, { yaw: 400, pitch: 80, fov: 120 }, { yaw: 400, pitch: 75, fov: 95 }],
    ['missing numbers fall back', {}, { yaw: Number.NaN, pitch: 'x', fov: undefined }, { yaw: 0, pitch: 0, fov: 75 }],
  ])('%s', (_title, target, arrival, expected) => {
    expect(arrivalViewFor(target as Pick<TourScene, 'initialView'>, arrival)).toEqual(expected);
  });

  it('clamps the transition speed and chooses the transition', () => {
    expect(transitionSpeedMs({})).toBe(450);
    expect(transitionSpeedMs({ transitionSpeedMs: 0 })).toBe(450);
    expect(transitionSpeedMs({ transitionSpeedMs: Number.NaN })).toBe(450);
    expect(transitionSpeedMs({ transitionSpeedMs: 100 })).toBe(200);
    expect(transitionSpeedMs({ transitionSpeedMs: 5000 })).toBe(1000);
    expect(zoomInFov(75)).toBeCloseTo(22.5);
    expect(zoomInFov(40)).toBe(15);
    expect(transitionKind('zoom', false)).toBe('zoom');
    expect(transitionKind('zoom', true)).toBe('plain');
    expect(transitionKind('fade', true)).toBe('plain');
    expect(transitionKind('crossfade', true)).toBe('crossfade');
    expect(transitionKind('none', false)).toBe('plain');
  });
});

describe('cross-fade opacity', () => {
  it.each([
    ['before it starts', 1000, 900, 0],
    ['at its start', 1000, 1000, 0],
    ['half-way, by the clock', 1000, 1300, 0.5],
    ['a quarter of the way, smoothstepped', 1000, 1150, 0.15625],
    ['after one long stalled frame it is done', 1000, 3000, 1],
  ])('%s', (_title, startedAt, now, expected) => {
    expect(crossfadeOpacity(startedAt, now, 600)).toBeCloseTo(expected, 9);
  });
});
