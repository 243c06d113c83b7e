import { describe, expect, it } from 'vitest';
import { floorChevronFlow, floorChevronPhase } from './chevrons.ts';

describe('floor chevron flow', () => {
  it.each([
    // phase, pulse, opacity, shift toward the tip (in arrow sizes)
    [0, false, 0.4, -0.042],
    [0.175, false, 0.7, -0.021],
    [0.35, false, 1, 0],
    [0.5, false, 1, 0.018],
    [0.65, false, 1, 0.036],
    [0.825, true, 0.6, 0.1045],
    [0.999999, true, 0.2, 0.143],
  ])('at phase %s (pulse %s): opacity %s, shift %s', (phase, pulse, opacity, shift) => {
    const flow = floorChevronFlow(phase, pulse);
    expect(flow.opacity).toBeCloseTo(opacity, 4);
    expect(flow.shift).toBeCloseTo(shift, 4);
  });

  it.each([
    [0, 0, 0],
    [750, 0, 0.5],
    [1500, 0, 0],
    [260, 1, 0],
    [0, 1, (1500 - 260) / 1500],
    [-100, 0, 1400 / 1500],
  ])('at %s ms chevron %s stands at phase %s', (now, index, phase) => {
    expect(floorChevronPhase(now, index)).toBeCloseTo(phase, 9);
  });
});
