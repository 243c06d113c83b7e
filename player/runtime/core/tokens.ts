// Load tokens: every asynchronous step of a load carries the token it started with, and its result is
// used only while that token is still the newest of its kind, so a slow load never paints over a newer
// one.

export type LoadKind = 'scene' | 'panorama';

export interface LoadTokens {
  /** Starts a new load of a kind; every earlier token of that kind stops being current. */
  next(kind: LoadKind): number;
  isCurrent(kind: LoadKind, token: number): boolean;
}

export function createLoadTokens(): LoadTokens {
  const newest: Record<LoadKind, number> = { scene: 0, panorama: 0 };
  return {
    next: (kind) => ++newest[kind],
    isCurrent: (kind, token) => newest[kind] === token,
  };
}
