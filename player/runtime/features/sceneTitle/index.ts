// The large scene title near the bottom of the screen (viewer setting `sceneTitle` = `bottom`): shown
// with each scene, lifted above the open scene menu, away while the tour's interface is.

import type { PlayerCore } from '../../core/index.ts';
import { byId, createElement, nextFrame } from '../../core/dom.ts';

export function installSceneTitle(core: PlayerCore): void {
  const { config, modes } = core;
  if (config.settings.sceneTitle !== 'bottom') return;
  const title = createElement('div', 'scene-title-bottom');
  title.setAttribute('aria-hidden', 'true');
  // First in the interface layer, so everything else there is drawn over it.
  const layer = byId('xrOverlay');
  if (layer) layer.prepend(title);
  else byId('tour')?.append(title);

  const applyVisibility = () => (title.hidden = !modes.is('chrome') || modes.is('guidedTour'));
  modes.watch('chrome', applyVisibility);
  modes.watch('guidedTour', applyVisibility);
  modes.watch('sceneMenuOpen', (open) => title.classList.toggle('lifted', open));
  core.events.on('sceneWillOpen', ({ scene }) => {
    title.classList.remove('visible');
    title.textContent = scene.name ?? '';
    nextFrame(() => nextFrame(() => title.classList.add('visible')));
  });
}
