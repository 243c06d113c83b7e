// The text a scene's small picture shows when it has none.

/** The scene name's first two characters in upper case, or "?" for an empty name (or none). */
export function sceneInitials(name: unknown): string {
  return Array.from(typeof name === 'string' ? name.trim() : '').slice(0, 2).join('').toUpperCase() || '?';
}
