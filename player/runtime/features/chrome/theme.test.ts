import { describe, expect, it } from 'vitest';
import { initialTheme, readableTextOn } from './theme.ts';

describe('theme', () => {
  it.each([
    ['#f59e0b', '#111111'],
    ['#60a5fa', '#111111'],
    ['#0ea5e9', '#ffffff'],
    ['#18181b', '#ffffff'],
    ['FFFFFF', '#111111'],
    ['red', '#111111'],
  ])('readable text on %s is %s', (colour, text) => {
    expect(readableTextOn(colour)).toBe(text);
  });

  it('lets a stored choice win over the author default', () => {
    expect(initialTheme('dark', 'light')).toBe('light');
    expect(initialTheme('light', null)).toBe('light');
    expect(initialTheme('sepia', null)).toBe('dark');
    expect(initialTheme('light', 'blue')).toBe('light');
  });
});
