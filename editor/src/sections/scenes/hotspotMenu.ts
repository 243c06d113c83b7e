// The context menu of a hotspot in the panorama view: what it offers, in order, for a hotspot.

import type { Hotspot } from '../../model.ts';

export type HotspotMenuAction = 'center' | 'duplicate' | 'lock' | 'unlock' | 'delete';

export interface HotspotMenuItem {
  action: HotspotMenuAction;
  label: string;
  danger?: boolean;
}

/** The menu's entries for a hotspot: move, duplicate, lock or unlock, delete. */
export function hotspotMenuItems(hotspot: Hotspot): HotspotMenuItem[] {
  return [
    { action: 'center', label: 'Move to the middle of the view' },
    { action: 'duplicate', label: 'Duplicate here' },
    hotspot.locked ? { action: 'unlock', label: 'Unlock hotspot' } : { action: 'lock', label: 'Lock hotspot' },
    { action: 'delete', label: 'Delete hotspot', danger: true },
  ];
}

/** Where a menu of a given size opens at a point so that it stays inside the viewport. */
export function menuPlacement(at: { x: number; y: number }, menu: { width: number; height: number }, viewport: { width: number; height: number }) {
  const margin = 8;
  return {
    left: Math.max(margin, Math.min(at.x, viewport.width - menu.width - margin)),
    top: Math.max(margin, Math.min(at.y, viewport.height - menu.height - margin)),
  };
}

/** The item focused after a key press in a menu of `count` items, or null for a key it does not move on. */
export function nextMenuFocus(key: string, current: number, count: number): number | null {
  if (key === 'ArrowDown') return current < 0 ? 0 : (current + 1) % count;
  if (key === 'ArrowUp') return current < 0 ? count - 1 : (current - 1 + count) % count;
  if (key === 'Home') return 0;
  if (key === 'End') return count - 1;
  return null;
}
