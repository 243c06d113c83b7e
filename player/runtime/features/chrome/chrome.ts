// Tour chrome — seam for the welcome page, help, logo and button settings. For now: the header title,
// the button visibility the core needs, the chrome-visibility test every Part consults, and the
// per-frame update that reacts when the chrome appears or leaves.

import { byId, isShown, setHidden } from '../../core/dom.ts';
import { tourProject } from '../../core/embedded.ts';
import { dismissLookHint } from '../lookHint/lookHint.ts';
import { applySceneMenuVisibility } from '../sceneMenu/sceneMenu.ts';
import { applyBottomTitleVisibility } from '../sceneTitle/sceneTitle.ts';
import { planetIntroActive } from '../planet/planet.ts';
import { isVrActive } from '../vr/vr.ts';

/** The welcome page's state (set by the welcome page once it exists). */
export const welcomeState = { shown: false, dismissed: false, rotateBackground: false };

let lastChromeVisible: boolean | null = null;

export function isTourChromeVisible(): boolean {
  return isShown(byId('header')) && !isShown(byId('welcomeScreen')) && !isShown(byId('modeChoiceScreen')) && !isVrActive();
}

/** True while the planet intro runs or the welcome screen is shown and not dismissed. */
export function isWelcomeOpen(): boolean {
  return planetIntroActive() || (welcomeState.shown && !welcomeState.dismissed);
}

/** Forgets the remembered visibility so the next update applies it again. */
export function clearChromeVisibilityMemo(): void {
  lastChromeVisible = null;
}

/** Per frame: acts only when the chrome's visibility changed since the last call. */
export function updateTourChrome(): void {
  const visible = isTourChromeVisible();
  if (visible === lastChromeVisible) return;
  lastChromeVisible = visible;
  applySceneMenuVisibility(visible);
  applyBottomTitleVisibility(visible);
  if (!visible) dismissLookHint(false);
}

export function setUpTourChrome(): void {
  const project = tourProject();
  const title = byId('title');
  if (title) title.textContent = (project.name ?? '').trim() || 'VR Tour';
  const buttons = project.viewer?.buttons;
  const shown = (key: keyof NonNullable<typeof buttons>) => !buttons || buttons[key] !== false;
  setHidden(byId('restart'), !shown('restart'));
  setHidden(byId('themeToggle'), !shown('theme'));
  setHidden(byId('fullscreenToggle'), !shown('fullscreen') || !document.fullscreenEnabled);
  // VR mode and the tour map arrive with their own Parts; until then their buttons stay out of the way.
  setHidden(byId('enterVr'), true);
  const mapWidget = byId('mapToggle')?.parentElement;
  if (mapWidget) mapWidget.hidden = true;
}
