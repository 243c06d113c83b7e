// The first-visit look hint: shown once per browser after the first scene opens.

import { byId, nextFrame } from '../../core/dom.ts';
import { runtimeFlags } from '../../core/state.ts';
import { readStoredFlag, storeFlag } from '../../core/storage.ts';
import { uiIcons } from '../../core/uiIcons.ts';
import { viewerSettings } from '../../core/settings.ts';
import { isGuidedTourRunning } from '../guidedTour/guidedTour.ts';
import { isTourChromeVisible } from '../chrome/chrome.ts';
import { isShown } from '../../core/dom.ts';

export const LOOK_HINT_FLAG = 'vrTourLookHintSeen';
const LOOK_HINT_MS = 7000;

let hintTimer: ReturnType<typeof setTimeout> | null = null;
let hideTimer: ReturnType<typeof setTimeout> | null = null;

export function maybeShowLookHint(): void {
  const hint = byId('lookHint');
  if (!hint || !viewerSettings().showHint || isGuidedTourRunning() || readStoredFlag(LOOK_HINT_FLAG)) return;
  if (!isTourChromeVisible() || isShown(byId('loading'))) return;
  const coarse = runtimeFlags.coarsePointer;
  hint.innerHTML = '';
  const icon = document.createElement('span');
  icon.className = 'look-hint-icon';
  icon.innerHTML = uiIcons.hand;
  const strong = document.createElement('strong');
  strong.textContent = coarse ? 'Swipe to look around' : 'Drag to look around';
  const span = document.createElement('span');
  span.textContent = `${coarse ? 'Tap' : 'Click'} the markers to explore`;
  hint.append(icon, strong, span);
  if (hideTimer) clearTimeout(hideTimer);
  hint.hidden = false;
  nextFrame(() => hint.classList.add('visible'));
  storeFlag(LOOK_HINT_FLAG, true);
  if (hintTimer) clearTimeout(hintTimer);
  hintTimer = setTimeout(() => dismissLookHint(true), LOOK_HINT_MS);
}

export function dismissLookHint(animate: boolean): void {
  const hint = byId('lookHint');
  if (!hint || hint.hidden) return;
  if (hintTimer) clearTimeout(hintTimer);
  hintTimer = null;
  hint.classList.remove('visible');
  if (hideTimer) clearTimeout(hideTimer);
  if (animate) hideTimer = setTimeout(() => (hint.hidden = true), 280);
  else hint.hidden = true;
}
