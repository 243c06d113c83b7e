import { describe, expect, it } from 'vitest';
import { fitLine, fitTitleLines, wrapCanvasText, type MeasureText } from './canvasText.ts';
import { angleBetween, directionOf, flatForward, headAngles, shortestYawDelta } from './headAngles.ts';

/** Every character is 10 wide. */
const measure: MeasureText = (text) => text.length * 10;

describe('text fitted into canvas cards', () => {
  it.each([
    ['fills lines greedily', 'aa bb cc dd', 50, 3, ['aa bb', 'cc dd']],
    ['keeps short text whole', 'short', 100, 2, ['short']],
    ['gives a long word a line of its own', 'a verylongword b', 50, 4, ['a', 'verylongword', 'b']],
    ['ends the last allowed line with … when words remain', 'aa bb cc dd ee ff', 50, 2, ['aa bb', 'cc d…']],
    ['collapses runs of white space', '  aa \n\n bb  ', 100, 2, ['aa bb']],
    ['has no lines for empty text', '   ', 100, 7, []],
  ])('the body rule %s', (_title, text, width, lines, expected) => {
    expect(wrapCanvasText(measure, text, width, lines)).toEqual(expected);
  });

  it('ends a seven-line description that continues with … on its seventh line', () => {
    const words = Array.from({ length: 20 }, (_, i) => `w${String(i).padStart(2, '0')}`);
    const lines = wrapCanvasText(measure, words.join(' '), 70, 7);
    expect(lines).toHaveLength(7);
    expect(lines[6]!.endsWith('…')).toBe(true);
    expect(lines.every((line) => measure(line) <= 70)).toBe(true);
  });

  it.each([
    ['shortens a single long word with …', 'Extraordinarily', 80, 2, ['Extraor…']],
    ['wraps a long title to two lines ending with …', 'The grand old reception hall', 100, 2, ['The grand', 'old…']],
    ['leaves a fitting title alone', 'Lobby', 100, 2, ['Lobby']],
  ])('the title rule %s', (_title, text, width, lines, expected) => {
    expect(fitTitleLines(measure, text, width, lines)).toEqual(expected);
  });

  it('fits one line by shortening it', () => {
    expect(fitLine(measure, 'abcdef', 60)).toBe('abcdef');
    expect(fitLine(measure, 'abcdefg', 60)).toBe('abcde…');
  });
});

describe('head angles', () => {
  const close = (a: { x: number; y: number; z: number }, b: { x: number; y: number; z: number }) =>
    [a.x - b.x, a.y - b.y, a.z - b.z].every((d) => Math.abs(d) < 1e-9);

  it.each([
    [0, 0], [90, 0], [-90, 20], [170, -40], [-30, 75],
  ])('yaw %d and pitch %d come back from their direction', (yaw, pitch) => {
    const angles = headAngles(directionOf(yaw, pitch));
    expect(angles.yaw).toBeCloseTo(yaw, 9);
    expect(angles.pitch).toBeCloseTo(pitch, 9);
  });

  it.each([
    ['looking down ahead lies flat ahead', directionOf(0, -80), { x: 0, y: 0, z: -1 }],
    ['looking up to the right lies flat to the right', directionOf(90, 60), { x: 1, y: 0, z: 0 }],
    ['straight down is taken as straight ahead', { x: 0, y: -1, z: 0 }, { x: 0, y: 0, z: -1 }],
  ])('%s', (_title, forward, expected) => {
    expect(close(flatForward(forward), expected)).toBe(true);
  });

  it('measures the angle between two directions', () => {
    expect(angleBetween(directionOf(0, 0), directionOf(90, 0))).toBeCloseTo(Math.PI / 2, 9);
    expect(angleBetween(directionOf(10, 0), directionOf(10, 0))).toBeCloseTo(0, 6);
  });

  it.each([
    [170, -170, 20],
    [-170, 170, -20],
    [0, 180, -180],
    [10, 30, 20],
    [720, 0, 0],
  ])('turns from %d to %d by %d', (from, to, delta) => {
    expect(shortestYawDelta(from, to)).toBe(delta);
  });
});
