// What the background music wants, as pure steps: the visitor's first press or key starts it (unless
// they muted it on an earlier visit), the toggle mutes or unmutes it, a refused start drops the wish.
// Whether it plays at a given moment also depends on the page: never in a hidden tab, never over a
// video scene's own sound.

export interface MusicState {
  /** The visitor turned the music off (remembered between visits). */
  muted: boolean;
  /** The visitor wants the music now. */
  wantsToPlay: boolean;
}

export interface MusicPage {
  hidden: boolean;
  videoSound: boolean;
}

export function musicOnFirstInput(state: MusicState): MusicState {
  return state.muted || state.wantsToPlay ? state : { ...state, wantsToPlay: true };
}

/** The toggle: playing music is muted, paused music is unmuted and asked to play. */
export function musicOnToggle(playing: boolean): MusicState {
  return playing ? { muted: true, wantsToPlay: false } : { muted: false, wantsToPlay: true };
}

/** The browser refused to start the sound: the next press tries again. */
export function musicOnRefused(state: MusicState): MusicState {
  return { ...state, wantsToPlay: false };
}

export function musicShouldPlay(state: MusicState, page: MusicPage): boolean {
  return state.wantsToPlay && !page.hidden && !page.videoSound;
}
