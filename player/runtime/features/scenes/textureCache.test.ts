import { describe, expect, it } from 'vitest';
import { PanoramaTextureCache } from './textureCache.ts';

interface FakeTexture {
  id: string;
  disposed: boolean;
}

function setup() {
  const loads: string[] = [];
  const cache = new PanoramaTextureCache<FakeTexture>((texture) => (texture.disposed = true));
  const load = (id: string) => () => {
    loads.push(id);
    return Promise.resolve({ id, disposed: false });
  };
  return { cache, loads, load };
}

describe('panorama texture cache', () => {
  it('shares one load per id and touches on reuse', async () => {
    const { cache, loads, load } = setup();
    const first = cache.ensure('a', load('a'));
    const second = cache.ensure('a', load('a'));
    expect(second).toBe(first);
    await first;
    expect(loads).toEqual(['a']);
    expect(cache.readyTexture('a')?.id).toBe('a');
  });

  it('keeps the six most recent scenes and disposes the oldest', async () => {
    const { cache, load } = setup();
    const textures: FakeTexture[] = [];
    for (const id of ['s1', 's2', 's3', 's4', 's5', 's6', 's7']) {
      textures.push(await cache.ensure(id, load(id), [id]));
    }
    expect(cache.keys()).toEqual(['s2', 's3', 's4', 's5', 's6', 's7']);
    expect(textures[0]!.disposed).toBe(true);
    expect(textures.slice(1).every((t) => !t.disposed)).toBe(true);
  });

  it('never evicts the protected current scene, evicting earlier preloads instead', async () => {
    const { cache, load } = setup();
    await cache.ensure('current', load('current'));
    for (let i = 1; i <= 10; i++) await cache.ensure(`link${i}`, load(`link${i}`), ['current']);
    expect(cache.keys()).toEqual(['current', 'link6', 'link7', 'link8', 'link9', 'link10']);
  });

  it('touching moves an entry to the most recent place', async () => {
    const { cache, load } = setup();
    for (const id of ['a', 'b', 'c']) await cache.ensure(id, load(id));
    cache.touch('a');
    expect(cache.keys()).toEqual(['b', 'c', 'a']);
    expect(cache.evictOne(new Set(['b']))).toBe(true);
    expect(cache.keys()).toEqual(['b', 'a']);
    expect(cache.evictOne(new Set(['a', 'b']))).toBe(false);
  });

  it('forgets a failed load so that the next request tries again', async () => {
    const { cache, load } = setup();
    await expect(cache.ensure('x', () => Promise.reject(new Error('offline')))).rejects.toThrow('offline');
    expect(cache.get('x')).toBeUndefined();
    expect((await cache.ensure('x', load('x'))).id).toBe('x');
  });

  it('keeps the newer entry of an id when an evicted earlier load of it fails or arrives late', async () => {
    for (const outcome of ['fails', 'arrives'] as const) {
      const { cache, load } = setup();
      let settle: (ok: boolean) => void = () => undefined;
      const slow = cache.ensure('x', () =>
        new Promise<FakeTexture>((resolve, reject) => {
          settle = (ok) => (ok ? resolve({ id: 'x-old', disposed: false }) : reject(new Error('offline')));
        }),
      );
      slow.catch(() => undefined);
      expect(cache.evictOne(new Set())).toBe(true);
      const newer = await cache.ensure('x', load('x'));
      settle(outcome === 'arrives');
      await slow.catch(() => undefined);
      expect({ outcome, ready: cache.readyTexture('x') }).toEqual({ outcome, ready: newer });
      expect(newer.disposed).toBe(false);
    }
  });
});

