// The editor's keyboard shortcuts as one table: the window's key handler, the toolbar's tooltips and
// the shortcuts panel all read it, so a shortcut is added, moved to other keys or renamed in one place.

/** One way to press a shortcut: a key (as `KeyboardEvent.key`, any case), with the platform's modifier (Ctrl, ⌘) or Shift when set. */
export interface KeyChord {
  key: string;
  mod?: boolean;
  /** When set, Shift must be down (true) or up (false); else either. */
  shift?: boolean;
}

export type ShortcutId = 'save' | 'undo' | 'redo' | 'delete-hotspot' | 'cancel' | 'show-shortcuts';

export interface ShortcutAction {
  id: ShortcutId;
  /** The chords that run it; the first is the one shown to the author. */
  keys: readonly KeyChord[];
  /** What it does, as the shortcuts panel says. */
  label: string;
  enabled(): boolean;
  run(): void;
}

/** What the shortcuts do in the workspace. */
export interface ShortcutHandlers {
  save(): void;
  undo(): void;
  redo(): void;
  canUndo(): boolean;
  canRedo(): boolean;
  hasSelectedHotspot(): boolean;
  deleteSelectedHotspot(): void;
  /** Escape: ends a placement or an arrival pick, else lets go of the selected hotspot. */
  cancel(): void;
  showShortcuts(): void;
}

export function shortcutActions(h: ShortcutHandlers): ShortcutAction[] {
  const always = () => true;
  return [
    { id: 'save', keys: [{ key: 's', mod: true }], label: 'Save the project', enabled: always, run: h.save },
    { id: 'undo', keys: [{ key: 'z', mod: true, shift: false }], label: 'Undo the last change', enabled: h.canUndo, run: h.undo },
    { id: 'redo', keys: [{ key: 'z', mod: true, shift: true }, { key: 'y', mod: true }], label: 'Redo', enabled: h.canRedo, run: h.redo },
    {
      id: 'delete-hotspot',
      keys: [{ key: 'Delete' }, { key: 'Backspace' }],
      label: 'Delete the selected hotspot',
      enabled: h.hasSelectedHotspot,
      run: h.deleteSelectedHotspot,
    },
    { id: 'cancel', keys: [{ key: 'Escape' }], label: 'Cancel hotspot placement, or deselect the current hotspot', enabled: always, run: h.cancel },
    { id: 'show-shortcuts', keys: [{ key: '?' }], label: 'Show this shortcuts panel', enabled: always, run: h.showShortcuts },
  ];
}

/** The key press as the handler sees it. */
export type KeyPress = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey'>;

function pressed(chord: KeyChord, press: KeyPress, apple: boolean): boolean {
  const mod = apple ? press.metaKey : press.ctrlKey;
  if (press.key.toLowerCase() !== chord.key.toLowerCase()) return false;
  if (chord.mod && !mod) return false;
  return chord.shift === undefined || chord.shift === press.shiftKey;
}

/** The enabled action a key press runs, if any. */
export function actionFor(actions: readonly ShortcutAction[], press: KeyPress, apple: boolean): ShortcutAction | null {
  return actions.find((action) => action.keys.some((chord) => pressed(chord, press, apple)) && action.enabled()) ?? null;
}

/** The keys of a chord as the author reads them: ["Ctrl", "Shift", "Z"]. */
export function chordKeys(chord: KeyChord, apple: boolean): string[] {
  const key = chord.key.length === 1 ? chord.key.toUpperCase() : chord.key;
  return [...(chord.mod ? [apple ? '⌘' : 'Ctrl'] : []), ...(chord.shift ? ['Shift'] : []), key];
}

/** A button's tooltip with the shortcut that does the same: "Undo (Ctrl+Z)". */
export function withShortcut(actions: readonly ShortcutAction[], id: ShortcutId, words: string, apple: boolean): string {
  const chord = actions.find((action) => action.id === id)?.keys[0];
  return chord ? `${words} (${chordKeys(chord, apple).join('+')})` : words;
}
