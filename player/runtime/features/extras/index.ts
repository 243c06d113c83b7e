// Background music and the assistant entry.
//
// The music (`#backgroundAudio`, `#audioToggle`) starts with the visitor's first press or key anywhere
// but on its toggle, because browsers allow sound only after a gesture; a muted choice is remembered
// between visits. It pauses in a hidden tab and while a video scene plays with its sound on, and steps
// down under a guided-tour voice-over. The assistant entry shows only when the assistant plug-in
// defined `window.AiBot`; the plug-in reads the active scene through `__aiBotHooks`.

import type { PlayerCore } from '../../core/index.ts';
import { Mic } from 'lucide';
import { byId, createElement, setButtonLabel } from '../../core/dom.ts';
import { assetById, sourceForAsset } from '../../core/lookups.ts';
import { readStoredFlag, storeFlag } from '../../core/storage.ts';
import { uiIcons } from '../../core/uiIcons.ts';
import { lineIcon } from '../../shared/lineIcon.ts';
import { musicOnFirstInput, musicOnRefused, musicOnToggle, musicShouldPlay, type MusicState } from './music.ts';

export const MUSIC_VOLUME = 0.45;
export const DUCKED_MUSIC_VOLUME = 0.12;
const MUTED_KEY = 'vrTourAudioMuted';

export function installExtras(core: PlayerCore): void {
  installMusic(core);
  installAiAssistantEntry(core);
}

function installMusic(core: PlayerCore): void {
  const { modes, events } = core;
  const audio = byId<HTMLAudioElement>('backgroundAudio');
  const toggle = byId('audioToggle');
  const source = sourceForAsset(assetById(core.config.project.viewer?.backgroundAudioAssetId));
  if (!audio || !source) return;
  audio.src = source;
  audio.loop = true;
  audio.preload = 'none';
  audio.volume = MUSIC_VOLUME;
  let state: MusicState = { muted: readStoredFlag(MUTED_KEY), wantsToPlay: false };

  const showState = () => {
    if (!toggle) return;
    toggle.innerHTML = audio.paused ? uiIcons.soundOff : uiIcons.soundOn;
    setButtonLabel(toggle, audio.paused ? 'Play music' : 'Mute music');
  };
  /** Plays or pauses the element to match the wish and the page. */
  const apply = () => {
    const play = musicShouldPlay(state, { hidden: document.hidden, videoSound: modes.is('videoSound') });
    if (!play) {
      if (!audio.paused) audio.pause();
      return;
    }
    if (!audio.paused) return;
    audio.play().catch(() => {
      // A refused start waits for the next press; a start refused in a hidden tab is simply retried
      // when the tab shows again.
      if (!document.hidden) state = musicOnRefused(state);
      showState();
    });
  };

  audio.addEventListener('play', showState);
  audio.addEventListener('pause', showState);
  if (toggle) {
    toggle.hidden = false;
    showState();
    toggle.addEventListener('click', () => {
      state = musicOnToggle(!audio.paused);
      storeFlag(MUTED_KEY, state.muted);
      apply();
    });
  }
  events.on('visitorInput', ({ kind, target }) => {
    if (kind !== 'press' && kind !== 'key') return;
    if (toggle && target instanceof Node && toggle.contains(target)) return;
    const next = musicOnFirstInput(state);
    if (next === state) return;
    state = next;
    apply();
  });
  document.addEventListener('visibilitychange', apply);
  modes.watch('videoSound', apply);
  modes.watch('narrating', (speaking) => (audio.volume = speaking ? DUCKED_MUSIC_VOLUME : MUSIC_VOLUME));
}

interface AiAssistantPlugin {
  start?: () => void;
}

/**
 * `#aiAssistant` (bottom right) shows only while the plug-in is loaded; its menu holds one entry that
 * starts a conversation. The toggle opens and closes the menu; a press outside closes it.
 */
function installAiAssistantEntry(core: PlayerCore): void {
  const entry = byId('aiAssistant');
  const toggle = byId('aiAssistantToggle');
  const menu = byId('aiAssistantMenu');
  const plugin = () => (window as unknown as { AiBot?: AiAssistantPlugin }).AiBot;

  const updateAiAssistant = () => {
    if (!entry) return;
    entry.hidden = !plugin();
    if (!menu || entry.hidden) return;
    menu.hidden = true;
    const talk = createElement('button', 'ai-assistant-talk');
    talk.type = 'button';
    const mic = createElement('span', 'ai-assistant-mic');
    mic.innerHTML = lineIcon(Mic);
    talk.append(mic, createElement('span', undefined, 'Talk to AI Assistant'));
    talk.addEventListener('click', () => {
      menu.hidden = true;
      plugin()?.start?.();
    });
    menu.replaceChildren(talk);
  };
  toggle?.addEventListener('click', () => {
    if (menu) menu.hidden = !menu.hidden;
  });
  document.addEventListener('pointerdown', (event) => {
    if (menu && !menu.hidden && entry && !(event.target instanceof Node && entry.contains(event.target))) menu.hidden = true;
  });
  core.events.on('sceneWillOpen', updateAiAssistant);
  const page = window as unknown as Record<string, unknown>;
  page.updateAiAssistant = updateAiAssistant;
  page.__aiBotHooks = { getActiveScene: () => core.active.scene };
}
