// three.js, imported once at run time from the module text the document carries, and the renderer,
// scene, camera and ray caster made from it.

import type * as ThreeNamespace from 'three';
import { byId, requireId } from './dom.ts';
import { threeSource } from './embedded.ts';
import { hotspotZoomScale, sphericalPosition } from './math.ts';
import type { ViewAngles } from './view.ts';

export type Three = typeof ThreeNamespace;
export type { ThreeNamespace };

export interface ThreeObjects {
  THREE: Three | null;
  renderer: ThreeNamespace.WebGLRenderer | null;
  scene: ThreeNamespace.Scene | null;
  camera: ThreeNamespace.PerspectiveCamera | null;
  raycaster: ThreeNamespace.Raycaster | null;
}

export function createModuleUrl(source: string): string {
  return URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
}

let threeUrl: string | null = null;

/**
 * The one in-memory address of the three.js module text for the whole page: every part that imports
 * three.js (the viewer, add-ons such as GLTFLoader) names this address and so shares one instance.
 */
export function threeModuleUrl(): string {
  threeUrl ??= createModuleUrl(threeSource());
  return threeUrl;
}

export function stageSize(): { width: number; height: number } {
  const stage = byId('stage');
  return { width: stage?.clientWidth ?? window.innerWidth, height: stage?.clientHeight ?? window.innerHeight };
}

export interface Rendering {
  readonly objects: Readonly<ThreeObjects>;
  /** The three.js namespace, imported once. */
  loadThree(): Promise<Three>;
  /** Creates the renderer, scene, camera and ray caster on `#viewer`. */
  create(): Promise<void>;
  /** Points the camera along a view (does nothing before the camera exists). */
  showView(view: ViewAngles): void;
  /** Matches the drawing buffer to the stage (pixel ratio capped at 1.5), then the camera. */
  resize(view: ViewAngles): void;
  isPresenting(): boolean;
}

export function createRendering(): Rendering {
  const objects: ThreeObjects = { THREE: null, renderer: null, scene: null, camera: null, raycaster: null };
  let threePromise: Promise<Three> | null = null;
  let sizeScratch: ThreeNamespace.Vector2 | null = null;

  const loadThree = (): Promise<Three> => {
    if (!threePromise) {
      threePromise = (import(/* @vite-ignore */ threeModuleUrl()) as Promise<Three>).then((module) => {
        objects.THREE = module;
        performance.mark('orivex:three-ready');
        return module;
      });
      threePromise.catch(() => (threePromise = null));
    }
    return threePromise;
  };

  const showView = (view: ViewAngles): void => {
    const camera = objects.camera;
    if (!camera) return;
    const { width, height } = stageSize();
    const d = sphericalPosition(view.yaw, view.pitch, 1);
    camera.fov = view.fov;
    camera.aspect = width / Math.max(1, height);
    camera.position.set(0, 0, 0.1);
    camera.lookAt(0.1 * d.x, 0.1 * d.y, 0.1 + 0.1 * d.z);
    camera.updateProjectionMatrix();
    byId('overlay')?.style.setProperty('--hotspot-zoom-scale', hotspotZoomScale(width, view.fov).toFixed(4));
  };

  return {
    objects,
    loadThree,
    showView,
    async create() {
      const THREE = await loadThree();
      const renderer = new THREE.WebGLRenderer({ canvas: requireId<HTMLCanvasElement>('viewer'), antialias: true });
      renderer.outputColorSpace = THREE.SRGBColorSpace;
      renderer.xr.enabled = true;
      renderer.xr.setReferenceSpaceType('local');
      objects.renderer = renderer;
      objects.scene = new THREE.Scene();
      objects.camera = new THREE.PerspectiveCamera(75, 1, 0.01, 100);
      objects.raycaster = new THREE.Raycaster();
    },
    resize(view) {
      const { renderer, THREE } = objects;
      if (!renderer || !THREE) return;
      const ratio = Math.min(window.devicePixelRatio || 1, 1.5);
      const { width, height } = stageSize();
      const w = Math.max(1, Math.floor(width));
      const h = Math.max(1, Math.floor(height));
      if (renderer.getPixelRatio() !== ratio) renderer.setPixelRatio(ratio);
      sizeScratch ??= new THREE.Vector2();
      renderer.getSize(sizeScratch);
      if (sizeScratch.x !== w || sizeScratch.y !== h) renderer.setSize(w, h, false);
      showView(view);
    },
    isPresenting: () => Boolean(objects.renderer?.xr?.isPresenting),
  };
}
