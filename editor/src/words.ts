// Small wording helpers shared by the editor's messages.

/** Adds "s" to a word unless the count is 1. */
export function plural(count: number, word: string): string {
  return count === 1 ? word : `${word}s`;
}
