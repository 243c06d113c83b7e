// The few commands one part offers the others, registered by their owner and looked up when called, so
// that no part imports another to reach them.

import type { Hotspot, NavigationHotspot } from '../../../document/index.ts';
import type { ThreeNamespace } from './three.ts';
import type { ViewLike } from './view.ts';

export interface OpenSceneOptions {
  /** The view on arrival (a link's target view or a deep link); else the scene's start view. */
  arrivalView?: ViewLike | null;
  /** The scene link being followed: its transition is played. */
  link?: NavigationHotspot;
  /** Without a link: zoom through to the scene (arriving at its start view) over this many ms; a
   *  direct open under reduced motion, in VR or for no duration. */
  zoomMs?: number;
}

export interface PlayerServices {
  /** Opens a scene; resolves when its picture (or preview) is on screen and its hotspots are built. */
  openScene(id: string, options?: OpenSceneOptions): Promise<void>;
  /** The one entry for clicks, taps and VR selection of a hotspot. */
  activateHotspot(hotspot: Hotspot | null | undefined): void;
  /** Opens the information panel for a hotspot (replacing what it shows), beside the screen box of the
   *  marker that opened it where there is room. */
  showPanel(hotspot: Hotspot, anchor?: DOMRectReadOnly | null): void;
  /** Closes the information panel, stopping its media. */
  closePanel(): void;
  /** Shows the scene preview card (the scene's picture and name) beside a page element, outside VR. */
  showScenePreview(sceneId: string, anchor: HTMLElement): void;
  /** Hides the scene preview card. */
  hideScenePreview(): void;
  /** Opens the in-world VR panel for a hotspot (replacing what it shows). */
  showVrPanel(hotspot: Hotspot): void;
  /** Closes the in-world VR panel, freeing what it drew. */
  hideVrPanel(): void;
  /** Zooms the in-world panel's attachment by a step; false when none is shown (the view zooms then). */
  zoomVrPanel(step: number): boolean;
  /** The in-world panel's attachment state for a plug-in that keeps several visitors in step. */
  vrPanelSync(): VrPanelSync;
  /** Pauses the scene sound a hotspot plays, if it plays one. */
  pauseSceneSound(hotspotId: string): void;
  /** The picture on the panorama sphere now, if any. */
  panoramaTexture(): ThreeNamespace.Texture | null;
  /** Shows the little-planet opening behind the welcome page. */
  startPlanetIntro(scale: number, customSrc?: string): void;
  /** Ends the little-planet opening at once (the scene's own view is drawn again). */
  endPlanetIntro(): void;
  /** Unrolls the planet into the active scene's starting view, then calls back. */
  unfoldPlanetIntro(callback: () => void): void;
  /** Takes a hotspot click as a quiz answer; true when it did (offered only by training, so asked for
   *  with `get`). */
  answerQuiz(hotspot: Hotspot): boolean;
  /** Enters VR (a headset session, else the side-by-side view) or leaves it. */
  toggleVrMode(): Promise<void>;
  /** Whether the browser offers an immersive VR session. */
  isImmersiveVrSupported(): Promise<boolean>;
  /** Fades the VR view toward black (1) or clear (0); resolves on arrival, at the latest 500 ms late. */
  vrFadeTo(target: number, durationMs: number): Promise<void>;
  /** Floats a title card in front of the visitor in VR. */
  showVrTitle(kicker: string, title: string): void;
  /** Adds an in-world interface to VR pointing (offered by VR mode). */
  addVrLayer(layer: VrLayer): void;
  /** The 3D objects of the open scene's hotspots. */
  hotspotObjects(): readonly ThreeNamespace.Object3D[];
  /** Starts the guided tour at a stop (offered by the guided tour). */
  startGuidedTour(index: number): void;
  /** Ends the guided tour, if it runs. */
  stopGuidedTour(): void;
}

/** What the in-world panel shows of its attachment (null when it shows none). */
export interface VrPanelSyncState {
  rotationX: number;
  rotationY: number;
  zoom: number;
  exploded: boolean;
  fullscreen: boolean;
}

export interface VrPanelSync {
  getState(): VrPanelSyncState | null;
  setRotation(x: unknown, y: unknown): void;
  setZoom(target: unknown): void;
  setExploded(value: unknown): void;
  setFullscreen(value: unknown): void;
}

/** Where a pointing ray met one of a layer's objects. */
export interface VrHit {
  /** The layer's target the hit belongs to. */
  target: ThreeNamespace.Object3D;
  /** The object actually hit (the target or one of its children). */
  object: ThreeNamespace.Object3D;
  /** Texture coordinates at the hit, when the hit object has them. */
  uv: { x: number; y: number } | null;
  /** The hit in world space. */
  point: ThreeNamespace.Vector3;
  /** The controller whose ray it was; null for the stereo view's gaze or a click. */
  controller: number | null;
}

/**
 * An in-world interface VR pointing also reaches (the VR panel, the dock, the site map): its objects are
 * pointed at before the hotspots behind them, and it is told when VR ends.
 */
export interface VrLayer {
  /** The objects a ray may hit now (none while the layer is hidden). */
  targets(): ThreeNamespace.Object3D[];
  /** A select whose ray hit one of the targets first; true when it was taken (else it goes on to the
   *  hotspots behind). */
  select(hit: VrHit, via: 'controller' | 'click'): boolean;
  /** A select that hit nothing at all (no layer, no hotspot). */
  miss(via: 'controller' | 'click'): void;
  /** A controller's trigger was released. */
  selectEnd(controller: number): void;
  /** Every frame in VR: what each ray hits of this layer's targets now (the controllers', or the gaze's). */
  pointed(hits: readonly VrHit[]): void;
  /** Whether the layer hides the hover label and preview of the hotspots behind it (an open panel). */
  blocksHover(): boolean;
  /** VR ended: close and reset. */
  reset(): void;
}

export type ServiceName = keyof PlayerServices;

export interface ServiceRegistry {
  provide<K extends ServiceName>(name: K, service: PlayerServices[K]): void;
  /**
   * A service this part calls, asked for when it installs: the returned function calls the provider.
   * Start-up fails when no part provides a needed service.
   */
  need<K extends ServiceName>(name: K): PlayerServices[K];
  /** The service, or undefined while no part offers it (for services that may be absent). */
  get<K extends ServiceName>(name: K): PlayerServices[K] | undefined;
  /** Throws naming the needed services that no part provides. */
  checkNeeds(): void;
}

export function createServiceRegistry(): ServiceRegistry {
  const services: Partial<PlayerServices> = {};
  const needed = new Set<ServiceName>();
  return {
    provide(name, service) {
      if (services[name]) throw new Error(`The ${name} service is offered twice`);
      services[name] = service;
    },
    need(name) {
      needed.add(name);
      const call = (...args: unknown[]) => (services[name] as (...a: unknown[]) => unknown)(...args);
      return call as unknown as PlayerServices[typeof name];
    },
    get: (name) => services[name],
    checkNeeds() {
      const missing = [...needed].filter((name) => !services[name]);
      if (missing.length > 0) throw new Error(`No part of the player offers ${missing.join(', ')}.`);
    },
  };
}
