import { describe, expect, it } from 'vitest';
import { directionAt, pointOf } from './miniMap.ts';

describe('flattened mini map', () => {
  it.each([
    [0, 0, { yaw: -180, pitch: 90 }],
    [1, 1, { yaw: 180, pitch: -90 }],
    [0.5, 0.5, { yaw: 0, pitch: 0 }],
    [0.75, 0.25, { yaw: 90, pitch: 45 }],
    [-0.2, 1.3, { yaw: -180, pitch: -90 }],
  ])('the point (%s, %s) is %o', (fx, fy, direction) => {
    expect(directionAt(fx, fy)).toEqual(direction);
  });

  it('places a direction where a click there would pick it again', () => {
    for (const direction of [{ yaw: -123, pitch: 17 }, { yaw: 179, pitch: -88 }]) {
      const { fx, fy } = pointOf(direction);
      expect(directionAt(fx, fy)).toEqual(direction);
    }
  });
});
