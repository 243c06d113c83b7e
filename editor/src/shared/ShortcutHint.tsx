// The workspace's shortcut table for the pages: a menu item or a button shows the keys of the action
// it shares with a shortcut, as the table says.

import { createContext, useContext } from 'react';
import { chordKeys } from './shortcutTable.ts';
import type { ShortcutAction, ShortcutId } from './shortcutTable.ts';

export const ShortcutsContext = createContext<{ actions: readonly ShortcutAction[]; apple: boolean }>({ actions: [], apple: false });

/** The keys of an action's first chord, or null when the table has no such action. */
export function useShortcutKeys(id: ShortcutId): string[] | null {
  const { actions, apple } = useContext(ShortcutsContext);
  const chord = actions.find((action) => action.id === id)?.keys[0];
  return chord ? chordKeys(chord, apple) : null;
}

/** The keys shown at the end of a menu item, hidden from screen readers (the item carries `aria-keyshortcuts`). */
export function ShortcutHint({ keys }: { keys: string[] | null }) {
  if (!keys) return null;
  return (
    <span className="shortcut-hint" aria-hidden="true">
      {keys.map((key) => (
        <kbd key={key}>{key}</kbd>
      ))}
    </span>
  );
}
