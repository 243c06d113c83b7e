// Opening scenes: the `openScene` service with arrival views, the zoom, fade and cross-fade
// transitions of scene links, and the loading and error covers around it.

import type { NavigationHotspot, TourScene } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { byId } from '../../core/dom.ts';
import { activeAssetFor, sceneById } from '../../core/lookups.ts';
import { easeInOutQuad } from '../../core/math.ts';
import type { OpenSceneOptions } from '../../core/services.ts';
import { errorMessage } from '../../core/status.ts';
import type { ViewLike } from '../../core/view.ts';
import { createPanorama } from './panorama.ts';
import { arrivalViewFor, transitionKind, transitionSpeedMs, zoomInFov } from './views.ts';

const VR_FADE_TO_BLACK_MS = 220;
const VR_FADE_BACK_MS = 380;

function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export function installScenes(core: PlayerCore): void {
  const { view, events, status, tokens, config, active } = core;
  const panorama = createPanorama(core);
  // The black cover of fade links is on the page from the start, so its first darkening is a
  // transition from a drawn transparent state rather than a cut.
  const fadeCover = document.createElement('div');
  fadeCover.className = 'scene-fade';
  fadeCover.setAttribute('aria-hidden', 'true');
  byId('tour')?.append(fadeCover);

  /** Opens a scene; resolves when its picture (or preview) is on screen and its hotspots are built. */
  const vrFadeTo = core.services.need('vrFadeTo');

  async function openScene(id: string, options: { arrivalView?: ViewLike | null; crossfadeMs?: number } = {}): Promise<void> {
    const scene = sceneById(id);
    if (!scene) return;
    const token = tokens.next('scene');
    // In VR a scene change dips to black and back, for comfort (a cross-fade blends instead).
    const comfortFade = core.modes.is('vr') && active.scene !== null && !config.prefersReducedMotion && (options.crossfadeMs ?? 0) <= 0;
    if (comfortFade) {
      await vrFadeTo(1, VR_FADE_TO_BLACK_MS);
      if (!tokens.isCurrent('scene', token)) return;
    }
    try {
      await showScene(scene, token, options);
    } finally {
      if (comfortFade && tokens.isCurrent('scene', token)) void vrFadeTo(0, VR_FADE_BACK_MS);
    }
  }

  async function showScene(scene: TourScene, token: number, options: { arrivalView?: ViewLike | null; crossfadeMs?: number }): Promise<void> {
    active.id = scene.id;
    active.scene = scene;
    events.emit('sceneWillOpen', { scene });
    if (!panorama.isCached(activeAssetFor(scene))) status.setLoading(true);
    status.hideError();
    view.set(arrivalViewFor(scene, options.arrivalView));
    try {
      await panorama.load(scene, options.crossfadeMs);
      // A newer scene change overtook this one: its own call opens that scene.
      if (!tokens.isCurrent('scene', token)) return;
      status.setLoading(false);
      events.emit('sceneOpened', { scene });
      panorama.warmAround(scene);
    } catch (error) {
      if (tokens.isCurrent('scene', token)) status.showError(errorMessage(error, 'Could not load panorama image.'));
    }
  }

  /** Animates the field of view (not clamped on the way) with ease-in-out; instant for no duration. */
  function animateFov(from: number, to: number, duration: number): Promise<void> {
    if (!(duration > 0)) {
      view.set({ fov: to });
      return Promise.resolve();
    }
    return new Promise((resolve) => {
      const startedAt = performance.now();
      const step = () => {
        const t = Math.min(1, (performance.now() - startedAt) / duration);
        view.set({ fov: from + (to - from) * easeInOutQuad(t) });
        if (t < 1) requestAnimationFrame(step);
        else resolve();
      };
      requestAnimationFrame(step);
    });
  }

  async function zoomThrough(sceneId: string, arrivalView: ViewLike | null, speedMs: number): Promise<void> {
    if (!sceneById(sceneId)) return;
    const half = speedMs / 2;
    const zoomedIn = zoomInFov(view.fov);
    await animateFov(view.fov, zoomedIn, half);
    await openScene(sceneId, { arrivalView });
    const startFov = view.fov;
    view.set({ fov: zoomedIn });
    await animateFov(zoomedIn, startFov, half);
  }

  async function fadeThrough(sceneId: string, arrivalView: ViewLike | null, speedMs: number): Promise<void> {
    const half = config.prefersReducedMotion ? 0 : speedMs / 2;
    fadeCover.style.transitionDuration = `${half}ms`;
    fadeCover.classList.add('dark');
    if (half > 0) await wait(half);
    await openScene(sceneId, { arrivalView });
    fadeCover.classList.remove('dark');
  }

  /** Follows a scene link with its transition. */
  function follow(link: NavigationHotspot): Promise<void> {
    const speed = transitionSpeedMs(link);
    const arrivalView = link.targetView ?? null;
    switch (transitionKind(link.transitionEffect, core.modes.is('vr'))) {
      case 'zoom':
        return zoomThrough(link.targetSceneId, arrivalView, speed);
      case 'fade':
        return fadeThrough(link.targetSceneId, arrivalView, speed);
      case 'crossfade':
        return openScene(link.targetSceneId, { arrivalView, crossfadeMs: speed * 1.4 });
      default:
        return openScene(link.targetSceneId, { arrivalView });
    }
  }

  core.services.provide('openScene', (id: string, options: OpenSceneOptions = {}) => {
    if (options.link) return follow(options.link);
    const zoomMs = options.zoomMs ?? 0;
    if (zoomMs > 0 && !config.prefersReducedMotion && !core.modes.is('vr')) return zoomThrough(id, options.arrivalView ?? null, zoomMs);
    return openScene(id, { arrivalView: options.arrivalView });
  });
  core.services.provide('panoramaTexture', panorama.texture);

  panorama.prefetch(sceneById(config.firstSceneId));
}
