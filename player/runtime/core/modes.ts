// The player's observable modes: questions every part may ask ("is a panel open?") and be told about
// when the answer changes (`modeChanged`). Each mode has one owner that sets it.

import type { PlayerEventBus } from './events.ts';

export const MODE_NAMES = [
  /** The welcome page covers the tour. */
  'welcome',
  /** The little-planet opening is on screen. */
  'intro',
  'guidedTour',
  /** Immersive VR or the desktop stereo view. */
  'vr',
  'desktopVr',
  /** The in-world VR panel is open. */
  'vrPanel',
  /** The information panel is open. */
  'panelOpen',
  /** The tour's own interface (header, menus) is on screen. */
  'chrome',
  /** The loading cover is shown. */
  'loading',
  /** The visitor is dragging the view. */
  'dragging',
  /** The view follows the phone's motion. */
  'motion',
  /** The scene menu's list is open. */
  'sceneMenuOpen',
  /** A video scene plays with its sound on. */
  'videoSound',
] as const;

export type ModeName = (typeof MODE_NAMES)[number];

export interface PlayerModes {
  is(mode: ModeName): boolean;
  /** Sets a mode; announces `modeChanged` only when the answer changes. */
  set(mode: ModeName, active: boolean): void;
  /** Calls back at once with the current answer, then whenever it changes; the returned function stops it. */
  watch(mode: ModeName, callback: (active: boolean) => void): () => void;
}

export function createModes(events: PlayerEventBus, initial: Partial<Record<ModeName, boolean>> = {}): PlayerModes {
  const active = new Set<ModeName>(MODE_NAMES.filter((mode) => initial[mode]));
  return {
    is: (mode) => active.has(mode),
    set(mode, on) {
      if (active.has(mode) === on) return;
      if (on) active.add(mode);
      else active.delete(mode);
      events.emit('modeChanged', { mode, active: on });
    },
    watch(mode, callback) {
      callback(active.has(mode));
      return events.on('modeChanged', (change) => {
        if (change.mode === mode) callback(change.active);
      });
    },
  };
}
