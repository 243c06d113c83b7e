// The tour document model: the one source of truth for the editor, the player generator and the
// player runtime. Everything is exported by name from here.

export * from './types.ts';
export * from './direction.ts';
export * from './ids.ts';
