import { describe, expect, it } from 'vitest';
import { unfoldEndYaw } from './index.ts';

describe('planet opening', () => {
  it('ends the unfold on the start direction after an extra quarter turn', () => {
    for (const [from, target] of [[0, 0], [10, -170], [725, 30], [-45, 200]] as const) {
      const end = unfoldEndYaw(from, target);
      expect(((end - target) % 360 + 360) % 360).toBeCloseTo(0, 9);
      expect(end - from).toBeGreaterThanOrEqual(-90);
      expect(end - from).toBeLessThanOrEqual(270);
    }
  });
});
