// The first-visit look hint: shown once per browser when the first scene is on screen, gone after 7 s,
// at the visitor's first press or key, or when the tour's interface leaves.

import type { PlayerCore } from '../../core/index.ts';
import { byId, nextFrame } from '../../core/dom.ts';
import { readStoredFlag, storeFlag } from '../../core/storage.ts';
import { uiIcons } from '../../core/uiIcons.ts';

export const LOOK_HINT_FLAG = 'vrTourLookHintSeen';
const LOOK_HINT_MS = 7000;

export function installLookHint(core: PlayerCore): void {
  const { config, modes, events } = core;
  const hint = byId('lookHint');
  if (!hint) return;
  let hintTimer: ReturnType<typeof setTimeout> | null = null;
  let hideTimer: ReturnType<typeof setTimeout> | null = null;

  function show(): void {
    if (!config.settings.showHint || modes.is('guidedTour') || readStoredFlag(LOOK_HINT_FLAG)) return;
    if (!modes.is('chrome') || modes.is('loading')) return;
    const coarse = config.coarsePointer;
    hint!.innerHTML = '';
    const icon = document.createElement('span');
    icon.className = 'look-hint-icon';
    icon.innerHTML = uiIcons.hand;
    const strong = document.createElement('strong');
    strong.textContent = coarse ? 'Swipe to look around' : 'Drag to look around';
    const span = document.createElement('span');
    span.textContent = `${coarse ? 'Tap' : 'Click'} the markers to explore`;
    hint!.append(icon, strong, span);
    if (hideTimer) clearTimeout(hideTimer);
    hint!.hidden = false;
    nextFrame(() => hint!.classList.add('visible'));
    storeFlag(LOOK_HINT_FLAG, true);
    if (hintTimer) clearTimeout(hintTimer);
    hintTimer = setTimeout(() => dismiss(true), LOOK_HINT_MS);
  }

  function dismiss(animate: boolean): void {
    if (hint!.hidden) return;
    if (hintTimer) clearTimeout(hintTimer);
    hintTimer = null;
    hint!.classList.remove('visible');
    if (hideTimer) clearTimeout(hideTimer);
    if (animate) hideTimer = setTimeout(() => (hint!.hidden = true), 280);
    else hint!.hidden = true;
  }

  // Offered once: when the first scene is on screen, or, behind a welcome page, when the tour's
  // interface first appears after it.
  let offered = false;
  let sceneShown = false;
  const offer = () => {
    if (offered || !sceneShown || !modes.is('chrome') || modes.is('loading')) return;
    offered = true;
    show();
  };
  const stopFirstScene = events.on('sceneOpened', () => {
    stopFirstScene();
    sceneShown = true;
    offer();
  });
  events.on('visitorInput', ({ kind }) => {
    if (kind === 'press' || kind === 'key') dismiss(true);
  });
  for (const mode of ['help', 'guidedTour'] as const) {
    modes.watch(mode, (on) => {
      if (on) dismiss(false);
    });
  }
  modes.watch('chrome', (visible) => {
    if (!visible) dismiss(false);
    else offer();
  });
}
