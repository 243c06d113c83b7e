// Viewer core: three.js loading from the inline module text, the renderer, camera and scene, the view
// hooks offered to plug-ins, the error cover and the frame loop in which every Part does its per-frame
// work, in a fixed order.

import { byId, requireId } from './dom.ts';
import { threeSource } from './embedded.ts';
import { clamp, hotspotZoomScale, MAX_FOV, MIN_FOV, PITCH_LIMIT, sphericalPosition } from './math.ts';
import { core, isPresenting, view, type Three, type ThreeNamespace } from './state.ts';
import { stepAutoRotate, pauseAutoRotate } from '../features/autoRotate/autoRotate.ts';
import { updateTourChrome, welcomeState } from '../features/chrome/chrome.ts';
import { stepGuidedTour } from '../features/guidedTour/guidedTour.ts';
import { updateFloorRadar } from '../features/maps/maps.ts';
import { updateFloorArrows, updateHotspotPolygons } from '../features/floorMarkers/floorMarkers.ts';
import { updateVrFrame, updateVrHotspotMotion, renderDesktopVrFrame, setUpXrControllers } from '../features/vr/vr.ts';
import { ensureVrAiToggleMesh, ensureVrDock } from '../features/vr/vrDock.ts';
import { notePanoramaFrameDrawn, updatePanoramaCrossfade } from '../features/scenes/panorama.ts';
import { layoutHotspots, updateSceneAudio } from '../hotspots/hotspots.ts';
import { renderPlanetIntro } from '../features/planet/planet.ts';

export function createModuleUrl(source: string): string {
  return URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
}

let threeModuleUrl: string | null = null;
let threePromise: Promise<Three> | null = null;

export function getThreeModuleUrl(): string {
  if (!threeModuleUrl) threeModuleUrl = createModuleUrl(threeSource());
  return threeModuleUrl;
}

/** The three.js namespace, imported once from the inline module text. */
export function loadThree(): Promise<Three> {
  if (!threePromise) {
    threePromise = (import(/* @vite-ignore */ getThreeModuleUrl()) as Promise<Three>).then((module) => {
      core.THREE = module;
      performance.mark('orivex:three-ready');
      return module;
    });
    threePromise.catch(() => (threePromise = null));
  }
  return threePromise;
}

export function cameraDirection(): { x: number; y: number; z: number } {
  return sphericalPosition(view.yaw, view.pitch, 1);
}

function stageSize(): { width: number; height: number } {
  const stage = byId('stage');
  return { width: stage?.clientWidth ?? window.innerWidth, height: stage?.clientHeight ?? window.innerHeight };
}

/** Applies the view state to the camera (does nothing to the camera before it exists). */
export function updateCamera(): void {
  view.pitch = clamp(view.pitch, -PITCH_LIMIT, PITCH_LIMIT);
  const camera = core.camera;
  if (!camera) return;
  const { width, height } = stageSize();
  const d = cameraDirection();
  camera.fov = view.fov;
  camera.aspect = width / Math.max(1, height);
  camera.position.set(0, 0, 0.1);
  camera.lookAt(0.1 * d.x, 0.1 * d.y, 0.1 + 0.1 * d.z);
  camera.updateProjectionMatrix();
  byId('overlay')?.style.setProperty('--hotspot-zoom-scale', hotspotZoomScale(width, view.fov).toFixed(4));
}

let sizeScratch: ThreeNamespace.Vector2 | null = null;

/** Matches the drawing buffer to the stage (pixel ratio capped at 1.5), then updates the camera. */
export function resizeRenderer(): void {
  const renderer = core.renderer;
  if (!renderer || !core.THREE) return;
  const ratio = Math.min(window.devicePixelRatio || 1, 1.5);
  const { width, height } = stageSize();
  const w = Math.max(1, Math.floor(width));
  const h = Math.max(1, Math.floor(height));
  if (renderer.getPixelRatio() !== ratio) renderer.setPixelRatio(ratio);
  sizeScratch ??= new core.THREE.Vector2();
  renderer.getSize(sizeScratch);
  if (sizeScratch.x !== w || sizeScratch.y !== h) renderer.setSize(w, h, false);
  updateCamera();
}

/** One frame, in the fixed order every Part relies on. */
export function renderFrame(): void {
  const { renderer, scene, camera } = core;
  if (!renderer || !scene || !camera) return;
  updateTourChrome();
  stepAutoRotate();
  updateFloorArrows();
  updateFloorRadar();
  stepGuidedTour();
  if (!isPresenting()) resizeRenderer();
  updateVrFrame();
  updateVrHotspotMotion();
  updatePanoramaCrossfade();
  updateSceneAudio();
  updateHotspotPolygons();
  if (!renderDesktopVrFrame() && !renderPlanetIntro()) {
    renderer.render(scene, camera);
    notePanoramaFrameDrawn();
  }
  layoutHotspots();
  const callbacks = (window as unknown as { __vrSyncFrameCallbacks?: unknown }).__vrSyncFrameCallbacks;
  if (Array.isArray(callbacks)) {
    for (const callback of [...callbacks]) {
      if (typeof callback !== 'function') continue;
      try {
        callback();
      } catch (error) {
        console.error(error);
      }
    }
  }
}

export function animate(): void {
  core.renderer?.setAnimationLoop(renderFrame);
}

export function showError(text: string): void {
  const error = byId('error');
  const reason = error?.querySelector('span');
  if (reason) reason.textContent = text;
  if (error) error.hidden = false;
  const loading = byId('loading');
  if (loading) loading.hidden = true;
  const welcome = byId('welcomeScreen');
  if (welcome) welcome.hidden = true;
  welcomeState.shown = false;
}

export function hideError(): void {
  const error = byId('error');
  if (error) error.hidden = true;
}

export function errorMessage(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return message.trim() || fallback;
}

/** Creates the renderer, scene, camera and ray caster on `#viewer`. */
export async function createRenderer(): Promise<void> {
  const THREE = await loadThree();
  const canvas = requireId<HTMLCanvasElement>('viewer');
  const renderer = new THREE.WebGLRenderer({ canvas, antialias: true });
  renderer.outputColorSpace = THREE.SRGBColorSpace;
  renderer.xr.enabled = true;
  renderer.xr.setReferenceSpaceType('local');
  core.renderer = renderer;
  core.scene = new THREE.Scene();
  core.camera = new THREE.PerspectiveCamera(75, 1, 0.01, 100);
  core.raycaster = new THREE.Raycaster();
  setUpXrControllers();
  void ensureVrDock();
  void ensureVrAiToggleMesh();
  resizeRenderer();
}

/** The view hooks and frame callbacks offered to the multi-visitor plug-in. */
export function installViewHooks(): void {
  const page = window as unknown as Record<string, unknown>;
  page.__vrSyncViewHooks = {
    getView: () => ({ yaw: view.yaw, pitch: view.pitch, fov: view.fov }),
    setView: (next: { yaw?: unknown; pitch?: unknown; fov?: unknown }) => {
      pauseAutoRotate();
      if (typeof next?.yaw === 'number') view.yaw = next.yaw;
      if (typeof next?.pitch === 'number') view.pitch = clamp(next.pitch, -PITCH_LIMIT, PITCH_LIMIT);
      if (typeof next?.fov === 'number') view.fov = clamp(next.fov, MIN_FOV, MAX_FOV);
      updateCamera();
    },
  };
  page.__vrSyncFrameCallbacks = [];
}
