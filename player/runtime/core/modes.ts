// The player's observable modes: questions every part may ask ("is a panel open?") and be told about
// when the answer changes (`modeChanged`). Each mode has one owner that sets it.

import type { PlayerEventBus } from './events.ts';
import { MODE_NAMES, type ModeName } from './modeNames.ts';

export { MODE_NAMES, type ModeName };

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
