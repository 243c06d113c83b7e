// The tour's own interface: the header with the tour title (or the tour's logo beside it), the scene
// name and the buttons (Start over, theme, fullscreen), the tour's font and accent colour, the corner
// logo, and the `chrome` mode (the interface is on screen: header shown, no welcome or mode-choice
// page, not in VR), checked every frame.

import { FONT_STACKS } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { byId, createElement, isShown, setButtonLabel, setHidden } from '../../core/dom.ts';
import { assetById, sceneById, sourceForAsset } from '../../core/lookups.ts';
import { uiIcons } from '../../core/uiIcons.ts';
import { installTheme } from './theme.ts';

function updateFullscreenButton(): void {
  const button = byId('fullscreenToggle');
  if (!button) return;
  const inFullscreen = Boolean(document.fullscreenElement);
  button.innerHTML = inFullscreen ? uiIcons.exitFullscreen : uiIcons.enterFullscreen;
  setButtonLabel(button, inFullscreen ? 'Exit fullscreen' : 'Enter fullscreen');
}

export function installChrome(core: PlayerCore): void {
  const { config, modes } = core;
  const project = config.project;
  const title = byId('title');
  if (title) title.textContent = (project.name ?? '').trim() || 'VR Tour';
  const buttons = project.viewer?.buttons;
  const shown = (key: keyof NonNullable<typeof buttons>) => !buttons || buttons[key] !== false;
  setHidden(byId('restart'), !shown('restart'));
  setHidden(byId('themeToggle'), !shown('theme'));
  setHidden(byId('fullscreenToggle'), !shown('fullscreen') || !document.fullscreenEnabled);
  // VR mode shows its button itself, and the maps feature the map button.
  setHidden(byId('enterVr'), true);
  installTheme(project);
  const header = byId('header');
  if (project.viewer?.showTitle === false) header?.classList.add('title-hidden');
  const fontStyle = project.viewer?.fontStyle;
  const font = typeof fontStyle === 'string' && Object.prototype.hasOwnProperty.call(FONT_STACKS, fontStyle) ? FONT_STACKS[fontStyle] : FONT_STACKS.modern;
  document.documentElement.style.setProperty('--tour-font', font);
  placeLogo(project.theme?.logoAssetId, (project.name ?? '').trim() || 'Logo', project.viewer?.logoPosition === 'bottom-right');

  byId('fullscreenToggle')?.addEventListener('click', () => {
    const request = document.fullscreenElement ? document.exitFullscreen() : byId('tour')?.requestFullscreen();
    request?.catch(() => undefined);
  });
  document.addEventListener('fullscreenchange', updateFullscreenButton);

  const sceneName = byId('sceneName');
  // With the large title at the bottom, the small one in the header steps aside.
  if (sceneName && config.settings.sceneTitle === 'bottom') sceneName.hidden = true;
  core.events.on('sceneWillOpen', ({ scene }) => {
    if (sceneName) sceneName.textContent = scene.name ?? '';
  });
  const openScene = core.services.need('openScene');
  byId('restart')?.addEventListener('click', () => {
    const id = sceneById(project.settings?.startSceneId)?.id || core.active.id || project.scenes?.[0]?.id;
    if (id) void openScene(id);
  });

  const updateChromeMode = () =>
    modes.set('chrome', isShown(byId('header')) && !isShown(byId('welcomeScreen')) && !isShown(byId('modeChoiceScreen')) && !modes.is('vr'));
  updateChromeMode();
  core.frame.add('chrome', updateChromeMode);
}

/** The tour's logo: in the bottom-right corner, or at the head of the header's title block. */
function placeLogo(assetId: string | undefined, alt: string, inCorner: boolean): void {
  const source = sourceForAsset(assetById(assetId));
  if (!source) return;
  const logo = createElement('img', inCorner ? 'tour-corner-logo' : 'tour-header-logo');
  logo.src = source;
  logo.alt = alt;
  if (inCorner) {
    byId('xrOverlay')?.append(logo);
    return;
  }
  const titleBlock = byId('title')?.parentElement;
  titleBlock?.classList.add('tour-title-block', 'with-logo');
  titleBlock?.prepend(logo);
}
