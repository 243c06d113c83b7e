// The editor's own preferences, kept in the web view's local storage under `vrt-editor-…` keys.

import { useCallback, useState } from 'react';

function read(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // A full or blocked storage only loses the preference.
  }
}

export function readBooleanPreference(key: string, fallback: boolean): boolean {
  const value = read(key);
  return value === 'true' ? true : value === 'false' ? false : fallback;
}

/** A stored true/false preference. */
export function useBooleanPreference(key: string, fallback: boolean): [boolean, (value: boolean) => void] {
  const [value, setValue] = useState(() => readBooleanPreference(key, fallback));
  const update = useCallback(
    (next: boolean) => {
      setValue(next);
      write(key, String(next));
    },
    [key],
  );
  return [value, update];
}

export function clampWidth(value: number, min: number, max: number, fallback: number): number {
  return Number.isFinite(value) ? Math.min(max, Math.max(min, Math.round(value))) : fallback;
}

/** A stored pane width kept within its bounds. */
export function useWidthPreference(key: string, fallback: number, min: number, max: number): [number, (value: number) => void] {
  const [value, setValue] = useState(() => {
    const stored = read(key);
    return stored === null ? fallback : clampWidth(Number(stored), min, max, fallback);
  });
  const update = useCallback(
    (next: number) => {
      const clamped = clampWidth(next, min, max, fallback);
      setValue(clamped);
      write(key, String(clamped));
    },
    [key, min, max, fallback],
  );
  return [value, update];
}

/** A stored choice among fixed values. */
export function useChoicePreference<T extends string>(key: string, values: readonly T[], fallback: T): [T, (value: T) => void] {
  const [value, setValue] = useState<T>(() => {
    const stored = read(key) as T | null;
    return stored && values.includes(stored) ? stored : fallback;
  });
  const update = useCallback(
    (next: T) => {
      setValue(next);
      write(key, next);
    },
    [key],
  );
  return [value, update];
}

/** A stored JSON list of ids. */
export function useIdListPreference(key: string): [string[], (value: string[]) => void] {
  const [value, setValue] = useState<string[]>(() => {
    try {
      const parsed = JSON.parse(read(key) ?? '[]');
      return Array.isArray(parsed) ? parsed.filter((v): v is string => typeof v === 'string') : [];
    } catch {
      return [];
    }
  });
  const update = useCallback(
    (next: string[]) => {
      setValue(next);
      write(key, JSON.stringify(next));
    },
    [key],
  );
  return [value, update];
}

export type Theme = 'light' | 'dark';

export function initialTheme(): Theme {
  const stored = read('vrt-editor-theme');
  if (stored === 'light' || stored === 'dark') return stored;
  try {
    return window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
  } catch {
    return 'light';
  }
}

export function storeTheme(theme: Theme): void {
  write('vrt-editor-theme', theme);
  document.documentElement.dataset.theme = theme;
}
