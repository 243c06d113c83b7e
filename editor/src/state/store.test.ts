import { describe, expect, it } from 'vitest';
import { Store } from './store.ts';

describe('store', () => {
  it('notifies only when a field gets another value', () => {
    const list = [1];
    const store = new Store({ count: 0, list, label: 'a' });
    let heard = 0;
    const stop = store.subscribe(() => (heard += 1));
    const before = store.get();
    expect(store.set({ count: 0, list, label: 'a' })).toBe(false);
    expect(store.get()).toBe(before);
    expect(store.set({ list: [1] })).toBe(true);
    expect(store.set({ count: 2 })).toBe(true);
    expect(heard).toBe(2);
    expect(store.get()).toEqual({ count: 2, list: [1], label: 'a' });
    stop();
    store.set({ count: 3 });
    expect(heard).toBe(2);
  });
});
