// The loading cover and the error cover over the whole tour.

import { byId } from './dom.ts';
import type { PlayerEventBus } from './events.ts';
import type { PlayerModes } from './modes.ts';

export interface StatusCovers {
  setLoading(shown: boolean): void;
  /** Shows the error cover with its reason (the loading cover goes; `tourError` tells the others). */
  showError(text: string): void;
  hideError(): void;
}

export function errorMessage(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return message.trim() || fallback;
}

export function createStatusCovers(modes: PlayerModes, events: PlayerEventBus): StatusCovers {
  const setLoading = (shown: boolean): void => {
    const loading = byId('loading');
    if (loading) loading.hidden = !shown;
    modes.set('loading', shown);
  };
  return {
    setLoading,
    showError(text) {
      const error = byId('error');
      const reason = error?.querySelector('span');
      if (reason) reason.textContent = text;
      if (error) error.hidden = false;
      setLoading(false);
      events.emit('tourError', { message: text });
    },
    hideError() {
      const error = byId('error');
      if (error) error.hidden = true;
    },
  };
}
