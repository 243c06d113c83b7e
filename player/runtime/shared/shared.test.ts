import { describe, expect, it } from 'vitest';
import { cssUrl, hexColourOr } from './cssValues.ts';
import { welcomeBackgroundTurns } from './welcomeStyle.ts';

describe('document values as CSS values', () => {
  it.each([
    ['#1a2B3c', '#1a2B3c'],
    ['#abc', '#000000'],
    ['red', '#000000'],
    ['#123456; background: url(x)', '#000000'],
    [42, '#000000'],
    [undefined, '#000000'],
  ])('colour %j reads as %s', (value, expected) => {
    expect(hexColourOr(value, '#000000')).toBe(expected);
  });

  it.each([
    ['assets/hall.jpg', 'url("assets/hall.jpg")'],
    ['assets/a"b.jpg', 'url("assets/a\\22 b.jpg")'],
    ['a\\") ; color: red; x:("', 'url("a\\5c \\22 ) ; color: red; x:(\\22 ")'],
    ['line\nbreak', 'url("line\\a break")'],
  ])('address %j is quoted as %s', (address, expected) => {
    expect(cssUrl(address)).toBe(expected);
  });

  it('keeps an escaped address inside its value when the browser parses it', () => {
    // The escaped text holds no bare quote or backslash that could end the string.
    const value = cssUrl('x"); background: red; --y: url("');
    expect(value.slice(5, -2)).not.toMatch(/["\n]/);
  });
});

describe('the welcome background turn', () => {
  it.each([
    ['on by default', { themeId: 'minimal' }, false, true],
    ['off when the author turned it off', { themeId: 'minimal', rotateBackground: false }, false, false],
    ['off behind a background picture', { themeId: 'cinematic' }, true, false],
    ['on for a planet made of the picture', { themeId: 'planet', rotateBackground: true }, true, true],
    ['on for the showcase planet', { themeId: 'showcase' }, true, true],
    ['off without a welcome page', undefined, false, false],
  ])('%s', (_title, page, hasPicture, expected) => {
    expect(welcomeBackgroundTurns(page, hasPicture)).toBe(expected);
  });
});
