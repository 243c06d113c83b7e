// The runtime's shared state: the view every Part reads and writes, the three.js objects, the active
// scene, and a few flags read once at load.

import type * as ThreeNamespace from 'three';
import type { TourScene } from '../../../document/index.ts';

export type Three = typeof ThreeNamespace;
export type { ThreeNamespace };

/** The single view state: yaw accumulates without wrapping; pitch −75…75; fov is vertical. */
export const view = { yaw: 0, pitch: 0, fov: 75 };

export interface CoreObjects {
  THREE: Three | null;
  renderer: ThreeNamespace.WebGLRenderer | null;
  scene: ThreeNamespace.Scene | null;
  camera: ThreeNamespace.PerspectiveCamera | null;
  raycaster: ThreeNamespace.Raycaster | null;
}

export const core: CoreObjects = { THREE: null, renderer: null, scene: null, camera: null, raycaster: null };

export const sceneState: { activeSceneId: string; activeScene: TourScene | null; everShown: boolean } = {
  activeSceneId: '',
  activeScene: null,
  everShown: false,
};

export const runtimeFlags = {
  /** Read once at load; every animation consults it. */
  prefersReducedMotion: false,
  /** True on phones and tablets (primary pointer is coarse). */
  coarsePointer: false,
};

/** Whether an immersive VR session is presenting right now. */
export function isPresenting(): boolean {
  return Boolean(core.renderer?.xr?.isPresenting);
}
