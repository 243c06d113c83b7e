// What a failure reads as in the status line: the host rejects a command with a display text, the
// browser with an error object.

/**
 * The text to report for a failure. Error objects carry their message; the host rejects commands with
 * a plain display text, which is used only when `acceptText` is set, else the caller's own wording.
 */
export function failureMessage(error: unknown, fallback: string, acceptText = false): string {
  if (error instanceof Error && error.message) return error.message;
  if (acceptText && typeof error === 'string' && error.trim()) return error;
  return fallback;
}
