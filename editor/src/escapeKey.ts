// A key hook shared by dialogs and full-screen views.

import { useEffect } from 'react';

/** Calls onEscape for an Escape key press before anything else on the page sees it. */
export function useEscapeKey(onEscape: (event: KeyboardEvent) => void) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.stopPropagation();
        onEscape(event);
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [onEscape]);
}
