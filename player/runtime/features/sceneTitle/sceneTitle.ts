// The large scene title near the bottom of the screen (viewer setting `sceneTitle` = `bottom`).

import type { TourScene } from '../../../../document/index.ts';
import { byId, createElement, nextFrame } from '../../core/dom.ts';
import { viewerSettings } from '../../core/settings.ts';
import { isGuidedTourRunning } from '../guidedTour/guidedTour.ts';

let titleElement: HTMLElement | null = null;

export function setUpBottomSceneTitle(): void {
  if (viewerSettings().sceneTitle !== 'bottom') return;
  titleElement = createElement('div', 'scene-title-bottom');
  titleElement.setAttribute('aria-hidden', 'true');
  const menu = byId('sceneMenu');
  if (menu?.parentElement) menu.parentElement.insertBefore(titleElement, menu);
  else byId('tour')?.append(titleElement);
  const small = byId('sceneName');
  if (small) small.hidden = true;
}

export function showBottomSceneTitle(scene: TourScene): void {
  if (!titleElement) return;
  const element = titleElement;
  element.classList.remove('visible');
  element.textContent = scene.name ?? '';
  nextFrame(() => nextFrame(() => element.classList.add('visible')));
}

/** Lifted above the open scene menu. */
export function setBottomTitleLifted(lifted: boolean): void {
  titleElement?.classList.toggle('lifted', lifted);
}

export function applyBottomTitleVisibility(chromeVisible: boolean): void {
  if (titleElement) titleElement.hidden = !chromeVisible || isGuidedTourRunning();
}
