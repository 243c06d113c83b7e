// The text a scene's small picture shows when it has none.

/** The scene name's first two characters in upper case, or "?" for an empty name. */
export function sceneInitials(name: string | undefined): string {
  return Array.from((name ?? '').trim()).slice(0, 2).join('').toUpperCase() || '?';
}
