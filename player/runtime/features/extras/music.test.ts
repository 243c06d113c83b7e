import { describe, expect, it } from 'vitest';
import { musicOnFirstInput, musicOnRefused, musicOnToggle, musicShouldPlay, type MusicState } from './music.ts';

const fresh: MusicState = { muted: false, wantsToPlay: false };
const page = { hidden: false, videoSound: false };

describe('background music', () => {
  it.each([
    ['a fresh visit starts', fresh, { muted: false, wantsToPlay: true }],
    ['a muted visit stays silent', { muted: true, wantsToPlay: false }, { muted: true, wantsToPlay: false }],
    ['playing music is left alone', { muted: false, wantsToPlay: true }, { muted: false, wantsToPlay: true }],
  ])('first input: %s', (_name, state, expected) => {
    expect(musicOnFirstInput(state)).toEqual(expected);
  });

  it('the toggle mutes playing music and unmutes paused music, which a refusal leaves paused until the next press', () => {
    expect(musicOnToggle(true)).toEqual({ muted: true, wantsToPlay: false });
    const unmuted = musicOnToggle(false);
    expect(unmuted).toEqual({ muted: false, wantsToPlay: true });
    const refused = musicOnRefused(unmuted);
    expect(musicShouldPlay(refused, page)).toBe(false);
    expect(musicShouldPlay(musicOnFirstInput(refused), page)).toBe(true);
  });

  it.each([
    [{ hidden: false, videoSound: false }, true],
    [{ hidden: true, videoSound: false }, false],
    [{ hidden: false, videoSound: true }, false],
  ])('wanted music on a page %j plays: %s', (pageState, expected) => {
    expect(musicShouldPlay({ muted: false, wantsToPlay: true }, pageState)).toBe(expected);
    expect(musicShouldPlay(fresh, pageState)).toBe(false);
  });
});
