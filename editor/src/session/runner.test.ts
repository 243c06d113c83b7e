import { describe, expect, it } from 'vitest';
import { ExclusiveRunner } from './runner.ts';

describe('exclusive runner', () => {
  it('refuses work while other work runs, shows busy around it, and is free again after a failure', async () => {
    const shown: boolean[] = [];
    const runner = new ExclusiveRunner((busy) => shown.push(busy));
    let finish = () => undefined as void;
    const first = runner.run(() => new Promise<string>((resolve) => (finish = () => resolve('saved'))));
    expect(runner.busy).toBe(true);
    expect(await runner.run(async () => 'exported')).toBeNull();
    finish();
    expect(await first).toEqual({ value: 'saved' });
    expect(runner.busy).toBe(false);
    await expect(runner.run(async () => Promise.reject(new Error('disk full')))).rejects.toThrow('disk full');
    expect(await runner.run(async () => 'again')).toEqual({ value: 'again' });
    expect(shown).toEqual([true, false, true, false, true, false]);
  });
});
