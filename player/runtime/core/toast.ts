// The small status toast under the header.

import { byId, nextFrame } from './dom.ts';

const TOAST_MS = 2600;

/** Shows a text in the toast for 2.6 s (a newer text replaces it and starts the time again). */
export type ShowToast = (text: string) => void;

export function createToast(): ShowToast {
  let hideTimer: ReturnType<typeof setTimeout> | null = null;
  let removeTimer: ReturnType<typeof setTimeout> | null = null;
  return (text) => {
    const toast = byId('tourToast');
    if (!toast) return;
    toast.textContent = text;
    toast.hidden = false;
    if (removeTimer) clearTimeout(removeTimer);
    nextFrame(() => toast.classList.add('visible'));
    if (hideTimer) clearTimeout(hideTimer);
    hideTimer = setTimeout(() => {
      toast.classList.remove('visible');
      removeTimer = setTimeout(() => (toast.hidden = true), 220);
    }, TOAST_MS);
  };
}
