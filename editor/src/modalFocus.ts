// Keyboard focus of a modal layer (a dialog or a full-screen view): it takes the focus when it opens,
// keeps Tab and Shift+Tab inside itself, and gives the focus back to what had it (the button that
// opened it) when it closes.

import { useEffect } from 'react';
import type { RefObject } from 'react';

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** The elements Tab moves through inside `root`, in order. */
export function focusableIn(root: Element): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => element.getClientRects().length > 0);
}

/** `first` is focused on opening (else the first focusable element, else the layer itself). */
export function useModalFocus(layer: RefObject<HTMLElement | null>, first?: RefObject<HTMLElement | null>) {
  useEffect(() => {
    const root = layer.current;
    if (!root) return;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    (first?.current ?? focusableIn(root)[0] ?? root).focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Tab') return;
      const stops = focusableIn(root);
      if (stops.length === 0) {
        event.preventDefault();
        return;
      }
      const at = stops.indexOf(document.activeElement as HTMLElement);
      const next = event.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : at === -1 || at === stops.length - 1 ? 0 : at + 1;
      event.preventDefault();
      stops[next]!.focus();
    };
    root.addEventListener('keydown', onKey);
    return () => {
      root.removeEventListener('keydown', onKey);
      if (opener?.isConnected) opener.focus();
    };
    // The layer and its first element are fixed for the life of the layer.
  }, []);
}
