// Deep links in the address bar and the share button.

import { byId } from '../../core/dom.ts';
import { tourProject } from '../../core/embedded.ts';
import { sceneById } from '../../core/lookups.ts';
import { sceneFragment, sceneIdFromFragment, viewFromFragment, withoutFragment, type LinkedView } from '../../core/deepLink.ts';
import { runtimeFlags, sceneState, view } from '../../core/state.ts';
import { showTourToast } from '../../core/toast.ts';
import { viewerSettings } from '../../core/settings.ts';

export function sceneIdFromLocation(): string | null {
  return sceneIdFromFragment(window.location.hash, (id) => Boolean(sceneById(id)));
}

export function viewFromLocation(): LinkedView | null {
  return viewFromFragment(window.location.hash);
}

/** Rewrites the current history entry to name the scene (no new entry; refusals are ignored). */
export function updateLocationForScene(id: string): void {
  try {
    const { pathname, search } = window.location;
    window.history.replaceState(window.history.state, '', `${pathname}${search}${sceneFragment(id)}`);
  } catch {
    // The embedding page forbids history changes: links simply do not follow the scene.
  }
}

export function shareUrlForCurrentView(): string {
  const href = window.location.href;
  if (!sceneState.activeSceneId) return href;
  return withoutFragment(href) + sceneFragment(sceneState.activeSceneId, { yaw: view.yaw, pitch: view.pitch, fov: view.fov });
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

async function shareCurrentView(): Promise<void> {
  const url = shareUrlForCurrentView();
  if (typeof navigator.share === 'function' && runtimeFlags.coarsePointer) {
    try {
      await navigator.share({ url, title: tourProject().name || 'Virtual tour', text: sceneState.activeScene?.name ?? '' });
      return;
    } catch (error) {
      if (error instanceof DOMException && error.name === 'AbortError') return;
    }
  }
  try {
    await copyText(url);
    showTourToast('Link copied - it opens this exact view');
  } catch {
    showTourToast(url);
  }
}

export function setUpShareButton(): void {
  const button = byId('shareButton');
  if (!button) return;
  button.hidden = !viewerSettings().shareButton;
  button.addEventListener('click', () => void shareCurrentView());
}
