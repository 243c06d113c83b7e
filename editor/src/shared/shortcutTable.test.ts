import { describe, expect, it } from 'vitest';
import { actionFor, chordKeys, shortcutActions, withShortcut } from './shortcutTable.ts';
import type { ShortcutHandlers } from './shortcutTable.ts';

/** The table over handlers that record what ran; undo, redo and the selection as the case says. */
function table(state: { canUndo?: boolean; canRedo?: boolean; selected?: boolean } = {}) {
  const ran: string[] = [];
  const handlers: ShortcutHandlers = {
    save: () => ran.push('save'),
    undo: () => ran.push('undo'),
    redo: () => ran.push('redo'),
    canUndo: () => state.canUndo ?? true,
    canRedo: () => state.canRedo ?? true,
    hasSelectedHotspot: () => state.selected ?? true,
    deleteSelectedHotspot: () => ran.push('delete'),
    cancel: () => ran.push('cancel'),
    showShortcuts: () => ran.push('panel'),
  };
  return { actions: shortcutActions(handlers), ran };
}

const press = (key: string, mods: { ctrl?: boolean; meta?: boolean; shift?: boolean } = {}) => ({
  key,
  ctrlKey: Boolean(mods.ctrl),
  metaKey: Boolean(mods.meta),
  shiftKey: Boolean(mods.shift),
});

describe('the keyboard shortcut table', () => {
  it.each([
    ['Ctrl+S', press('s', { ctrl: true }), false, {}, 'save'],
    ['Ctrl+Shift+S', press('S', { ctrl: true, shift: true }), false, {}, 'save'],
    ['⌘+S on a Mac', press('s', { meta: true }), true, {}, 'save'],
    ['⌘+S elsewhere', press('s', { meta: true }), false, {}, null],
    ['S alone', press('s'), false, {}, null],
    ['Ctrl+Z', press('z', { ctrl: true }), false, {}, 'undo'],
    ['Ctrl+Z with nothing to undo', press('z', { ctrl: true }), false, { canUndo: false }, null],
    ['Ctrl+Shift+Z', press('Z', { ctrl: true, shift: true }), false, {}, 'redo'],
    ['Ctrl+Y', press('y', { ctrl: true }), false, {}, 'redo'],
    ['Delete with a hotspot selected', press('Delete'), false, {}, 'delete-hotspot'],
    ['Backspace with a hotspot selected', press('Backspace'), false, {}, 'delete-hotspot'],
    ['Delete with nothing selected', press('Delete'), false, { selected: false }, null],
    ['Escape', press('Escape'), false, {}, 'cancel'],
    ['?', press('?', { shift: true }), false, {}, 'show-shortcuts'],
  ])('%s', (_name, key, apple, state, id) => {
    expect(actionFor(table(state).actions, key, apple)?.id ?? null).toBe(id);
  });

  it('runs the handler of the action it finds', () => {
    const { actions, ran } = table();
    actionFor(actions, press('z', { ctrl: true, shift: true }), false)?.run();
    actionFor(actions, press('Escape'), false)?.run();
    expect(ran).toEqual(['redo', 'cancel']);
  });

  it('writes the first chord of an action for tooltips and the panel', () => {
    const { actions } = table();
    expect(withShortcut(actions, 'redo', 'Redo', false)).toBe('Redo (Ctrl+Shift+Z)');
    expect(withShortcut(actions, 'save', 'Save', true)).toBe('Save (⌘+S)');
    expect(withShortcut(actions, 'show-shortcuts', 'Keyboard shortcuts', false)).toBe('Keyboard shortcuts (?)');
    expect(actions.map((a) => chordKeys(a.keys[0]!, false).join(' '))).toEqual(['Ctrl S', 'Ctrl Z', 'Ctrl Shift Z', 'Delete', 'Escape', '?']);
  });
});
