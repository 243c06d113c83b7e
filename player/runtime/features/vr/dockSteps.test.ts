import { describe, expect, it } from 'vitest';
import { DOCK_START, dockPlacement, dockSize, dockTiles, stepDock, tileX, type DockState } from './dockSteps.ts';

/** Runs frames of 1/60 s with the head at a yaw; returns the state after them. */
function run(state: DockState, frames: number, headYaw: number, attended = false, from = 0): DockState {
  let s = state;
  for (let i = 1; i <= frames; i += 1) s = stepDock(s, { now: from + (i * 1000) / 60, dt: 1 / 60, headYaw, yawOffset: 14, attended });
  return s;
}

describe('the dock', () => {
  it('has Map, Restart and Exit VR, and Tour first when the tour has a guided tour', () => {
    expect(dockTiles(false).map((t) => t.label)).toEqual(['Map', 'Restart', 'Exit VR']);
    expect(dockTiles(true).map((t) => t.action)).toEqual(['tour', 'map', 'restart', 'exit']);
    expect(dockTiles(true).filter((t) => t.danger).map((t) => t.action)).toEqual(['exit']);
  });

  it.each([
    [{ side: 'left', height: 'upper' }, { pitch: -20, yawOffset: -14 }],
    [{ side: 'right', height: 'lower' }, { pitch: -40, yawOffset: 14 }],
    [{ side: 'up', height: 'middle' }, { pitch: -30, yawOffset: 14 }],
    [undefined, { pitch: -30, yawOffset: 14 }],
  ])('sits for %j at %j', (hud, expected) => {
    expect(dockPlacement(hud)).toEqual(expected);
  });

  it('lays its tiles out across its width', () => {
    const { width, height } = dockSize(3);
    expect(width).toBeCloseTo(3 * 0.12 + 2 * 0.014 + 0.032, 9);
    expect(height).toBeCloseTo(0.152, 9);
    expect(tileX(0, 3)).toBeCloseTo(-width / 2 + 0.016 + 0.06, 9);
    expect(tileX(2, 3)).toBeCloseTo(width / 2 - 0.016 - 0.06, 9);
  });

  it('stays put after a 40° turn and glides back after a 60° turn until within 2°', () => {
    const placed = run(DOCK_START, 1, 0);
    expect(placed.yaw).toBe(14);
    expect(run(placed, 120, 40).yaw).toBe(14);
    const turned = run(placed, 1, 60);
    expect(turned.recentering).toBe(true);
    const settled = run(turned, 240, 60);
    expect(settled.recentering).toBe(false);
    expect(Math.abs(settled.yaw! - 74)).toBeLessThan(2);
  });

  it('shows for 4 s on entering, then fades until looked at', () => {
    const placed = run(DOCK_START, 1, 0);
    expect(run(placed, 200, 0, false, 0).opacity).toBe(1);
    const faded = run(placed, 60, 0, false, 4100);
    expect(faded.opacity).toBeLessThan(0.02);
    expect(run(faded, 60, 0, true, 6000).opacity).toBeGreaterThan(0.98);
  });
});
