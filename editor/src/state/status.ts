import type { Toast } from './uiSlice.ts';
import { DANGER_TOAST_LIFETIME_MS, TOAST_LIFETIME_MS } from '../constants.ts';

/** At most this many toasts show at once. */
export const MAX_TOASTS = 3;

/**
 * The toasts with a new one: newest first, at most three; a toast that the new one repeats (the same
 * text, or a text the new one begins with and says more after) goes, so a message never shows twice.
 */
export function withToast(toasts: readonly Toast[], toast: Toast): Toast[] {
  return [toast, ...toasts.filter((t) => !toast.text.startsWith(t.text))].slice(0, MAX_TOASTS);
}

/** A status message is also shown as a toast unless it is progress or an incremental update. */
export function isToastMessage(message: string): boolean {
  if (!message) return false;
  if (message.endsWith('...')) return false;
  if (message === 'Unsaved changes') return false;
  return !message.startsWith('Updated ');
}

/** Failures show in danger style. */
export function isDangerMessage(message: string): boolean {
  const lower = message.toLowerCase();
  return ['fail', 'could not', 'cannot', 'error'].some((word) => lower.includes(word));
}

export function toastLifetime(message: string): number {
  return isDangerMessage(message) ? DANGER_TOAST_LIFETIME_MS : TOAST_LIFETIME_MS;
}
