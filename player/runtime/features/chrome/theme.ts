// Light and dark theme switch, and the readable text colour for a background colour.

import { byId, setButtonLabel } from '../../core/dom.ts';
import { DEFAULT_ACCENT_COLOR, type TourDocument } from '../../../../document/index.ts';
import { readStoredText, storeText } from '../../core/storage.ts';
import { uiIcons } from '../../core/uiIcons.ts';
import { readableTextOn } from '../../../present/colour.ts';
import { hexColourOr } from '../../shared/cssValues.ts';

export type ThemeName = 'dark' | 'light';
export const THEME_STORAGE_KEY = 'vrTourTheme';

/** The theme at load: a visitor's stored choice wins over the author's default. */
export function initialTheme(authorDefault: unknown, stored: string | null): ThemeName {
  if (stored === 'dark' || stored === 'light') return stored;
  return authorDefault === 'light' ? 'light' : 'dark';
}

export function currentTheme(): ThemeName {
  return document.documentElement.getAttribute('data-theme') === 'light' ? 'light' : 'dark';
}

export function applyTheme(theme: ThemeName, remember: boolean): void {
  document.documentElement.setAttribute('data-theme', theme);
  const toggle = byId('themeToggle');
  if (toggle) {
    toggle.innerHTML = theme === 'dark' ? uiIcons.sun : uiIcons.moon;
    setButtonLabel(toggle, theme === 'dark' ? 'Switch to light theme' : 'Switch to dark theme');
  }
  if (remember) storeText(THEME_STORAGE_KEY, theme);
}

export function installTheme(project: TourDocument): void {
  applyTheme(initialTheme(project.viewer?.defaultTheme, readStoredText(THEME_STORAGE_KEY)), false);
  document.documentElement.style.setProperty('--tour-accent', hexColourOr(project.theme?.accentColor, DEFAULT_ACCENT_COLOR));
  byId('themeToggle')?.addEventListener('click', () => applyTheme(currentTheme() === 'dark' ? 'light' : 'dark', true));
}

export { readableTextOn };
