// Installs every part of the player the way the page does, in a page of do-nothing elements, and holds
// the parts to their word: every service one of them needs is provided by another.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createPlayerCore } from './core/index.ts';
import { FEATURES } from './main.ts';

/** An object on which every property is another such object and every call gives one back. */
function anything(): unknown {
  const target = function () {} as unknown as object;
  const proxy: unknown = new Proxy(target, {
    get: (_target, key) => {
      if (key === Symbol.toPrimitive) return () => '';
      if (key === Symbol.iterator) return function* () {};
      if (key === 'then') return undefined;
      return proxy;
    },
    apply: () => proxy,
    construct: () => proxy as object,
    has: () => true,
  });
  return proxy;
}

const PAGE_GLOBALS = ['window', 'document', 'localStorage', 'requestAnimationFrame', 'ResizeObserver', 'matchMedia'] as const;
const saved = new Map<string, PropertyDescriptor | undefined>();

beforeAll(() => {
  for (const name of PAGE_GLOBALS) {
    saved.set(name, Object.getOwnPropertyDescriptor(globalThis, name));
    Object.defineProperty(globalThis, name, { value: anything(), configurable: true, writable: true });
  }
});

afterAll(() => {
  for (const name of PAGE_GLOBALS) {
    const descriptor = saved.get(name);
    if (descriptor) Object.defineProperty(globalThis, name, descriptor);
    else delete (globalThis as Record<string, unknown>)[name];
  }
});

describe('starting the player', () => {
  it('installs every part, and every service a part needs is provided', () => {
    const core = createPlayerCore();
    for (const install of FEATURES) install(core);
    expect(() => core.services.checkNeeds()).not.toThrow();
  });

  it('fails at start-up on a needed service no part provides', () => {
    const core = createPlayerCore();
    for (const install of FEATURES) install(core);
    core.services.need('answerQuiz');
    expect(() => core.services.checkNeeds()).toThrow('No part of the player offers answerQuiz.');
  });
});
