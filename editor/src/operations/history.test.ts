import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { TourDocument } from '../model.ts';
import { emptyHistory, recordCommit, stepRedo, stepUndo, UNDO_LIMIT } from './history.ts';

const doc = (name: string): TourDocument => ({ ...createTourDocument(name) });

describe('undo history', () => {
  it('keeps the 15 most recent of sixteen separate changes', () => {
    let history = emptyHistory();
    let current = doc('0');
    for (let i = 1; i <= 16; i += 1) {
      history = recordCommit(history, current, `Added Scene ${i}`, i * 10_000);
      current = doc(String(i));
    }
    expect(history.undo).toHaveLength(UNDO_LIMIT);
    expect(history.undo[0].name).toBe('1');
  });

  it('coalesces incremental commits closer than 800 ms, and not after a pause', () => {
    let history = emptyHistory();
    let t = 0;
    for (const letter of 'abcde') {
      history = recordCommit(history, doc(letter), 'Updated hotspot', t);
      t += 150;
    }
    expect(history.undo).toHaveLength(1);
    t += 1000;
    history = recordCommit(history, doc('f'), 'Updated hotspot', t);
    expect(history.undo).toHaveLength(2);
    history = recordCommit(history, doc('g'), 'Unsaved changes', t + 100);
    expect(history.undo).toHaveLength(2);
    history = recordCommit(history, doc('h'), 'Added Scene 3', t + 200);
    expect(history.undo).toHaveLength(3);
  });

  it.each([
    ['a structural commit', 'Added Scene 2'],
    ['an undone commit', null],
  ])('never folds an "Updated" commit into %s, however soon it follows', (_name, first) => {
    let history = emptyHistory();
    if (first) history = recordCommit(history, doc('a'), first, 0);
    else history = stepUndo(recordCommit(history, doc('a'), 'Updated hotspot', 0), doc('b'))!.history;
    const before = history.undo.length;
    history = recordCommit(history, doc('c'), 'Updated hotspot', 100);
    expect(history.undo).toHaveLength(before + 1);
    expect(history.undo[history.undo.length - 1].name).toBe('c');
  });

  it('moves documents between the stacks and clears redo on a new commit', () => {
    let history = recordCommit(emptyHistory(), doc('a'), 'Added Scene 1', 0);
    const undone = stepUndo(history, doc('b'))!;
    expect(undone.document.name).toBe('a');
    expect(undone.history.redo.map((d) => d.name)).toEqual(['b']);
    expect(undone.history.lastCommit).toBeNull();
    const redone = stepRedo(undone.history, undone.document)!;
    expect(redone.document.name).toBe('b');
    history = recordCommit(undone.history, doc('a'), 'Added Scene 2', 5);
    expect(history.redo).toEqual([]);
    expect(stepUndo(emptyHistory(), doc('x'))).toBeNull();
  });
});
