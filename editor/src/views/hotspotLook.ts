// Comparing versions of a hotspot while it moves: most of what draws it ignores where it stands.

import type { Hotspot } from '../model.ts';

/** Whether two versions of a hotspot differ in nothing but their position. */
export function sameApartFromPosition(a: Hotspot, b: Hotspot): boolean {
  if (a === b) return true;
  const { position: _a, ...restA } = a;
  const { position: _b, ...restB } = b;
  const keys = new Set([...Object.keys(restA), ...Object.keys(restB)]);
  for (const key of keys) {
    if ((restA as Record<string, unknown>)[key] !== (restB as Record<string, unknown>)[key]) return false;
  }
  return true;
}
