// Deep links in the address bar (rewritten on every scene change) and the share button, which copies
// or shares the address of the exact view.

import type { PlayerCore } from '../../core/index.ts';
import { sceneFragment, withoutFragment } from '../../../present/deepLink.ts';
import { byId } from '../../core/dom.ts';

/** Rewrites the current history entry to name the scene (no new entry; refusals are ignored). */
function updateLocationForScene(id: string): void {
  try {
    const { pathname, search } = window.location;
    window.history.replaceState(window.history.state, '', `${pathname}${search}${sceneFragment(id)}`);
  } catch {
    // The embedding page forbids history changes: links simply do not follow the scene.
  }
}

export async function copyText(text: string): Promise<void> {
  if (navigator.clipboard && window.isSecureContext) {
    await navigator.clipboard.writeText(text);
    return;
  }
  const area = document.createElement('textarea');
  area.value = text;
  area.readOnly = true;
  area.style.cssText = 'position:fixed;top:0;left:0;opacity:0;pointer-events:none;';
  document.body.append(area);
  area.select();
  let copied = false;
  try {
    copied = document.execCommand('copy');
  } finally {
    area.remove();
  }
  if (!copied) throw new Error('Copy failed');
}

export function installShare(core: PlayerCore): void {
  const { config, active, view } = core;
  core.events.on('sceneWillOpen', ({ scene }) => updateLocationForScene(scene.id));

  const shareUrlForCurrentView = (): string => {
    const href = window.location.href;
    if (!active.id) return href;
    return withoutFragment(href) + sceneFragment(active.id, { yaw: view.yaw, pitch: view.pitch, fov: view.fov });
  };

  async function shareCurrentView(): Promise<void> {
    const url = shareUrlForCurrentView();
    if (typeof navigator.share === 'function' && config.coarsePointer) {
      try {
        await navigator.share({ url, title: config.project.name || 'Virtual tour', text: active.scene?.name ?? '' });
        return;
      } catch (error) {
        if (error instanceof DOMException && error.name === 'AbortError') return;
      }
    }
    try {
      await copyText(url);
      core.showToast('Link copied - it opens this exact view');
    } catch {
      core.showToast(url);
    }
  }

  const button = byId('shareButton');
  if (!button) return;
  button.hidden = !config.settings.shareButton;
  button.addEventListener('click', () => void shareCurrentView());
}
