import { describe, expect, it } from 'vitest';
import type { Hotspot } from '../../model.ts';
import { hotspotMenuItems, menuPlacement, nextMenuFocus } from './hotspotMenu.ts';

const hotspot = (locked?: boolean) => ({ id: 'h', type: 'info', label: 'Desk', position: { yaw: 0, pitch: 0 }, locked }) as unknown as Hotspot;

describe('the hotspot context menu', () => {
  it.each([
    ['an unlocked hotspot offers to lock it', undefined, 'Lock hotspot'],
    ['a locked hotspot offers to unlock it', true, 'Unlock hotspot'],
  ])('%s', (_title, locked, lockLabel) => {
    expect(hotspotMenuItems(hotspot(locked)).map((item) => item.label)).toEqual([
      'Move to the middle of the view',
      'Duplicate here',
      lockLabel,
      'Delete hotspot',
    ]);
    expect(hotspotMenuItems(hotspot(locked)).filter((item) => item.danger).map((item) => item.action)).toEqual(['delete']);
  });

  it.each([
    ['opens at the point with room to spare', { x: 100, y: 120 }, { left: 100, top: 120 }],
    ['moves left and up near the far corner', { x: 990, y: 790 }, { left: 772, top: 632 }],
    ['never leaves the near edges', { x: -40, y: 2 }, { left: 8, top: 8 }],
  ])('%s', (_title, at, placed) => {
    expect(menuPlacement(at, { width: 220, height: 160 }, { width: 1000, height: 800 })).toEqual(placed);
  });

  it.each([
    ['ArrowDown', 0, 1],
    ['ArrowDown', 3, 0],
    ['ArrowUp', 0, 3],
    ['ArrowUp', -1, 3],
    ['ArrowDown', -1, 0],
    ['Home', 2, 0],
    ['End', 0, 3],
    ['Enter', 1, null],
  ])('%s from item %s focuses %s', (key, current, next) => {
    expect(nextMenuFocus(key, current, 4)).toBe(next);
  });
});
