// The small status toast under the header.

import { byId, nextFrame } from './dom.ts';

const TOAST_MS = 2600;
let hideTimer: ReturnType<typeof setTimeout> | null = null;
let removeTimer: ReturnType<typeof setTimeout> | null = null;

export function showTourToast(text: string): void {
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
}
