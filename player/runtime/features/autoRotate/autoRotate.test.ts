import { describe, expect, it } from 'vitest';
import { autoRotateDelta, type AutoRotateConditions } from './index.ts';

describe('auto-rotate', () => {
  const idle: AutoRotateConditions = {
    welcomeRotating: false, dragging: false, pageVisible: true, loading: false, autoRotateSetting: true,
    guidedTourRunning: false, motionActive: false, chromeVisible: true, panelOpen: false, idleMs: 5000, reducedMotion: false,
  };
  it('turns 3° per second after 4 s of idleness, capped at a 100 ms step', () => {
    expect(autoRotateDelta(1000 / 60, idle)).toBeCloseTo(0.05);
    expect(autoRotateDelta(5000, idle)).toBeCloseTo(0.3);
    expect(autoRotateDelta(16, { ...idle, idleMs: 3999 })).toBe(0);
  });
  it.each(['panelOpen', 'guidedTourRunning', 'motionActive', 'dragging', 'loading'] as const)('stops while %s', (key) => {
    expect(autoRotateDelta(16, { ...idle, [key]: true })).toBe(0);
  });
  it('stops on a hidden page or without the setting; the welcome turn runs at 2.5°/s', () => {
    expect(autoRotateDelta(16, { ...idle, pageVisible: false })).toBe(0);
    expect(autoRotateDelta(16, { ...idle, autoRotateSetting: false })).toBe(0);
    expect(autoRotateDelta(100, { ...idle, autoRotateSetting: false, welcomeRotating: true, idleMs: 0 })).toBeCloseTo(0.25);
    expect(autoRotateDelta(100, { ...idle, welcomeRotating: true, reducedMotion: true })).toBe(0);
  });
});
