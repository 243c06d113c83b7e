// VR mode — for now the tour runs on flat screens only: nothing sets the `vr` mode yet. What is here
// already: the page reflects the mode (`vr-active` on `#tour` hides the page-only interface), and the
// VR hover label goes away on every press and scene change.

import type { PlayerCore } from '../../core/index.ts';
import { byId } from '../../core/dom.ts';

export function installVr(core: PlayerCore): void {
  const hideHoverLabel = () => byId('vrHoverLabel')?.classList.remove('visible');
  core.modes.watch('vr', (active) => byId('tour')?.classList.toggle('vr-active', active));
  core.events.on('sceneWillOpen', hideHoverLabel);
  core.events.on('visitorInput', ({ kind }) => {
    if (kind === 'press') hideHoverLabel();
  });
}
