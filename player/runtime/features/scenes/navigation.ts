// Scene navigation: `openScene` and everything around it — arrival views, the zoom, fade and
// cross-fade transitions of scene links, the start scene and Start over.

import { startScene, type NavigationHotspot, type TourScene } from '../../../../document/index.ts';
import { byId } from '../../core/dom.ts';
import { tourProject } from '../../core/embedded.ts';
import { activeAssetFor, sceneById } from '../../core/lookups.ts';
import { easeInOutQuad } from '../../core/math.ts';
import { runtimeFlags, sceneState, view } from '../../core/state.ts';
import { errorMessage, hideError, showError, updateCamera } from '../../core/viewer.ts';
import { hasPanoramaOnScreen, loadPanorama, panoramaState, panoramaTextureCache, preloadConnectedScenes, preloadHotspotModels } from './panorama.ts';
import { clearHotspots, makeHotspotNode, startSceneAudio } from '../../hotspots/hotspots.ts';
import { pauseAutoRotate } from '../autoRotate/autoRotate.ts';
import { closeMessagePanel } from '../panels/panels.ts';
import { maybeShowRoomQuizPrompt, resetQuizUiForNewScene } from '../training/training.ts';
import { updateAiAssistant, updateSceneExtras, updateSceneNavigationExtras } from '../extras/extras.ts';
import { renderMapPanelIfOpen, syncFloorMinimap } from '../maps/maps.ts';
import { isVrActive, showVrArrivalTitle, vrFadeTo } from '../vr/vr.ts';
import { forgetMotionOffset } from '../motion/motion.ts';
import { updateLocationForScene } from '../share/share.ts';
import { highlightSceneMenu, sceneMenuEnabled } from '../sceneMenu/sceneMenu.ts';
import { showBottomSceneTitle } from '../sceneTitle/sceneTitle.ts';
import { arrivalViewFor, transitionKind, transitionSpeedMs, zoomInFov, type ArrivalView } from './views.ts';

export interface OpenSceneOptions {
  arrivalView?: ArrivalView | null;
  crossfade?: number;
}

let openCounter = 0;

/** The things done for every scene change, in order. */
export function onSceneOpened(scene: TourScene): void {
  pauseAutoRotate();
  updateSceneNavigationExtras(scene);
  showBottomSceneTitle(scene);
  syncFloorMinimap();
  forgetMotionOffset();
  updateLocationForScene(scene.id);
  if (sceneMenuEnabled()) highlightSceneMenu();
  updateSceneExtras(scene);
}

/** Opens a scene; resolves when its picture (or preview) is on screen and its hotspots are built. */
export async function openScene(id: string, options: OpenSceneOptions = {}): Promise<void> {
  const scene = sceneById(id);
  if (!scene) return;
  const reduced = runtimeFlags.prefersReducedMotion;
  const crossfade = typeof options.crossfade === 'number' && options.crossfade > 0 ? options.crossfade : 0;
  if (crossfade && hasPanoramaOnScreen() && !reduced) panoramaState.crossfadeNextMs = crossfade;
  let dipped = false;
  if (isVrActive() && hasPanoramaOnScreen() && !reduced && !crossfade) {
    await vrFadeTo(1, 220);
    dipped = true;
  }
  const openId = ++openCounter;
  sceneState.activeSceneId = scene.id;
  sceneState.activeScene = scene;
  const sceneName = byId('sceneName');
  if (sceneName) sceneName.textContent = scene.name ?? '';
  onSceneOpened(scene);
  closeMessagePanel();
  const asset = activeAssetFor(scene);
  const cached = Boolean(asset && panoramaTextureCache.readyTexture(asset.id));
  const loading = byId('loading');
  if (loading && !cached) loading.hidden = false;
  hideError();
  clearHotspots();
  resetQuizUiForNewScene();
  updateAiAssistant(scene);
  renderMapPanelIfOpen();
  const arrival = arrivalViewFor(scene, options.arrivalView);
  view.yaw = arrival.yaw;
  view.pitch = arrival.pitch;
  view.fov = arrival.fov;
  updateCamera();
  try {
    await loadPanorama(scene);
    // A newer scene change overtook this one: its own call builds that scene's hotspots.
    if (openId !== openCounter) return;
    for (const hotspot of scene.hotspots ?? []) makeHotspotNode(hotspot);
    startSceneAudio(scene);
    if (loading) loading.hidden = true;
    sceneState.everShown = true;
    maybeShowRoomQuizPrompt();
    preloadConnectedScenes(scene);
    preloadHotspotModels(scene);
  } catch (error) {
    if (openId === openCounter) showError(errorMessage(error, 'Could not load panorama image.'));
  }
  if (dipped) void vrFadeTo(0, 380);
  if (isVrActive()) showVrArrivalTitle(scene);
}

/** Animates the field of view (not clamped on the way) with ease-in-out; instant for no duration. */
export function animateFov(from: number, to: number, duration: number): Promise<void> {
  if (!(duration > 0)) {
    view.fov = to;
    updateCamera();
    return Promise.resolve();
  }
  return new Promise((resolve) => {
    const startedAt = performance.now();
    const step = () => {
      const t = Math.min(1, (performance.now() - startedAt) / duration);
      view.fov = from + (to - from) * easeInOutQuad(t);
      updateCamera();
      if (t < 1) requestAnimationFrame(step);
      else resolve();
    };
    requestAnimationFrame(step);
  });
}

export async function runZoomTransition(hotspot: NavigationHotspot): Promise<void> {
  if (!sceneById(hotspot.targetSceneId)) return;
  const half = transitionSpeedMs(hotspot) / 2;
  const zoomedIn = zoomInFov(view.fov);
  await animateFov(view.fov, zoomedIn, half);
  await openScene(hotspot.targetSceneId, { arrivalView: hotspot.targetView ?? null });
  const startFov = view.fov;
  view.fov = zoomedIn;
  updateCamera();
  await animateFov(zoomedIn, startFov, half);
}

let fadeCover: HTMLElement | null = null;

function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export async function runFadeTransition(sceneId: string, arrivalView: ArrivalView | null, speedMs: number): Promise<void> {
  if (!fadeCover) {
    fadeCover = document.createElement('div');
    fadeCover.className = 'scene-fade';
    byId('tour')?.append(fadeCover);
  }
  const half = runtimeFlags.prefersReducedMotion ? 0 : speedMs / 2;
  fadeCover.style.transitionDuration = `${half}ms`;
  fadeCover.classList.add('dark');
  if (half > 0) await wait(half);
  await openScene(sceneId, { arrivalView });
  fadeCover.classList.remove('dark');
}

/** Follows a scene link with its transition. */
export async function navigateByHotspot(hotspot: NavigationHotspot): Promise<void> {
  const speed = transitionSpeedMs(hotspot);
  const arrivalView = hotspot.targetView ?? null;
  switch (transitionKind(hotspot.transitionEffect, isVrActive())) {
    case 'zoom':
      return runZoomTransition(hotspot);
    case 'fade':
      return runFadeTransition(hotspot.targetSceneId, arrivalView, speed);
    case 'crossfade':
      return openScene(hotspot.targetSceneId, { arrivalView, crossfade: speed * 1.4 });
    default:
      return openScene(hotspot.targetSceneId, { arrivalView });
  }
}

/** The project's start scene (an existing `settings.startSceneId`, else the first scene). */
export function startSceneId(): string {
  return startScene(tourProject())?.id ?? '';
}

export function setUpRestart(): void {
  byId('restart')?.addEventListener('click', () => {
    const id =
      sceneById(tourProject().settings?.startSceneId)?.id || sceneState.activeSceneId || tourProject().scenes?.[0]?.id;
    if (id) void openScene(id);
  });
}
