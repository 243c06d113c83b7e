import { describe, expect, it } from 'vitest';
import { radarTransform } from './floorPlan.ts';

describe('the view cone', () => {
  it.each([
    [0, 'translate(-50%, -50%) rotate(0.0deg)'],
    [90, 'translate(-50%, -50%) rotate(90.0deg)'],
    [-12.345, 'translate(-50%, -50%) rotate(-12.3deg)'],
    [400.06, 'translate(-50%, -50%) rotate(400.1deg)'],
  ])('turned by %d is %s', (angle, transform) => {
    expect(radarTransform(angle)).toBe(transform);
  });
});
