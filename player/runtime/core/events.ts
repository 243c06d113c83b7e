// Typed facts the parts of the player tell each other. A listener that throws is reported and does not
// keep the others from hearing the fact.

import type { Hotspot, TourScene } from '../../../document/index.ts';
import type { ModeName } from './modeNames.ts';

/** What the visitor did: pressed, released, typed, turned the wheel, or a guiding plug-in set the view. */
export type VisitorInputKind = 'press' | 'release' | 'key' | 'wheel' | 'remote';

export interface PlayerEvents {
  /** A scene change began: the scene is the active one, its picture is on its way. */
  sceneWillOpen: { scene: TourScene };
  /** The scene's picture (or its preview) is on screen and no newer change overtook it. */
  sceneOpened: { scene: TourScene };
  hotspotActivated: { hotspot: Hotspot };
  /** `target` is what the visitor pressed or typed into, so a feature can tell its own controls apart. */
  visitorInput: { kind: VisitorInputKind; target?: EventTarget | null };
  modeChanged: { mode: ModeName; active: boolean };
  /** A click on the stage that did not end a drag, in stage pixels. */
  stageClick: { x: number; y: number; width: number; height: number };
  /** The tour could not go on: the error cover shows this text. */
  tourError: { message: string };
}

export type PlayerEventName = keyof PlayerEvents;
type Listener<K extends PlayerEventName> = (payload: PlayerEvents[K]) => void;

export interface PlayerEventBus {
  /** Adds a listener; the returned function removes it. */
  on<K extends PlayerEventName>(name: K, listener: Listener<K>): () => void;
  emit<K extends PlayerEventName>(name: K, payload: PlayerEvents[K]): void;
}

export function createEventBus(): PlayerEventBus {
  const listeners = new Map<PlayerEventName, Set<Listener<never>>>();
  return {
    on(name, listener) {
      let set = listeners.get(name);
      if (!set) listeners.set(name, (set = new Set()));
      set.add(listener as Listener<never>);
      return () => set.delete(listener as Listener<never>);
    },
    emit(name, payload) {
      for (const listener of [...(listeners.get(name) ?? [])]) {
        try {
          (listener as Listener<typeof name>)(payload);
        } catch (error) {
          console.error(error);
        }
      }
    },
  };
}
