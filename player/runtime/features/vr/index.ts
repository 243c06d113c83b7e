// VR mode: entering and leaving (a WebXR `immersive-vr` session where the browser offers one, else the
// side-by-side "simulated stereo" view), pointing with controllers or the gaze reticle, hover feedback,
// selection, the per-frame hotspot motion, the comfort fade of scene changes, the arrival title and the
// stereo drawing. In-world interfaces (the VR panel, dock and map) join pointing as layers.

import { hasHotspotCallout, type TourScene } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { byId, setButtonLabel, setHidden } from '../../core/dom.ts';
import type { VrHit, VrLayer } from '../../core/services.ts';
import { stageSize, type ThreeNamespace } from '../../core/three.ts';
import { uiIcons } from '../../core/uiIcons.ts';
import { createComfortFade } from './fade.ts';
import { createHoverFeedback } from './hover.ts';
import { resetVrHotspotMotion, updateVrHotspotMotion } from './motion.ts';
import { aimFromController, firstHit, setupXrControllers, showControllerHit, type Controller } from './pointing.ts';
import { createTitleCard } from './title.ts';
import { hoverHeld, POINTED_SCALE, stereoClickNdc, stereoViewports } from './vrMath.ts';

type Object3D = ThreeNamespace.Object3D;

/** The part of a WebXR system VR mode uses. */
interface XrSystem {
  isSessionSupported(mode: string): Promise<boolean>;
  requestSession(mode: string, init: unknown): Promise<XrSession>;
}
interface XrSession extends EventTarget {
  end(): Promise<void>;
}

function xrSystem(): XrSystem | null {
  return ((navigator as unknown as { xr?: XrSystem }).xr as XrSystem | undefined) ?? null;
}

export function installVr(core: PlayerCore): void {
  const { three, modes, services, events, config, frame } = core;
  const layers: VrLayer[] = [];
  const hotspotObjects = services.need('hotspotObjects');
  const activateHotspot = services.need('activateHotspot');
  const fade = createComfortFade(core);
  /** The visitor's head: the headset's camera while presenting (the page view may point elsewhere),
   *  else the page camera. */
  const headCamera = (): ThreeNamespace.Camera | null => (core.isPresenting() ? three.renderer!.xr.getCamera() : three.camera);
  const title = createTitleCard(core, () => config.project.theme?.accentColor || '#f59e0b', headCamera);
  const hover = createHoverFeedback(core);
  const tour = byId('tour');
  const button = byId('enterVr');
  const reticles = byId('desktopVrReticles');
  let session: XrSession | null = null;
  let desktop = false;
  let controllers: Controller[] = [];
  let gazeTarget: Object3D | null = null;
  let shownActive: boolean | null = null;
  /** A press is held on the page (a drag may be starting): no hover label meanwhile. */
  let pressed = false;
  let scratch: { head: ThreeNamespace.Vector3; forward: ThreeNamespace.Vector3; v: ThreeNamespace.Vector3; m: ThreeNamespace.Matrix4; ndc: ThreeNamespace.Vector2 } | null = null;

  const isVrActive = () => desktop || core.isPresenting();
  const work = () => {
    const THREE = three.THREE!;
    scratch ??= { head: new THREE.Vector3(), forward: new THREE.Vector3(), v: new THREE.Vector3(), m: new THREE.Matrix4(), ndc: new THREE.Vector2() };
    return scratch;
  };

  /** Hotspot objects a visitor can point at: not wall text, not shown only on flat screens. */
  const selectableHotspotObjects = (): Object3D[] =>
    hotspotObjects().filter((object) => object.userData.hotspot?.type !== 'text' && object.userData.showIn !== 'browser');

  function handleVrTargetSelect(object: Object3D | null): void {
    const hotspot = object?.userData.hotspot;
    if (hotspot) activateHotspot(hotspot);
  }

  /** The nearest hit of the ray on the in-world layers' objects, with the layer it belongs to. */
  function layerHit(controller: number | null): { layer: VrLayer; hit: VrHit; distance: number } | null {
    let best: { layer: VrLayer; hit: VrHit; distance: number } | null = null;
    for (const layer of layers) {
      const found = firstHit(three.raycaster!, layer.targets(), true);
      if (!found || (best && best.distance <= found.distance)) continue;
      const uv = found.uv ? { x: found.uv.x, y: found.uv.y } : null;
      best = { layer, distance: found.distance, hit: { target: found.target, object: found.object, uv, point: found.point.clone(), controller } };
    }
    return best;
  }

  /** A select along the ray caster's ray: an in-world layer that takes it, then a hotspot, else a miss
   *  for every layer. */
  function selectAlongRay(via: 'controller' | 'click', controller: number | null, hotspot: Object3D | null): void {
    const onLayer = layerHit(controller);
    if (onLayer?.layer.select(onLayer.hit, via)) return;
    if (hotspot?.userData.hotspot) {
      handleVrTargetSelect(hotspot);
      return;
    }
    for (const layer of layers) layer.miss(via);
  }

  /** Tells each layer what the rays hit of its objects this frame. */
  function tellLayersPointed(hits: ReadonlyArray<{ layer: VrLayer; hit: VrHit } | null>): void {
    for (const layer of layers) layer.pointed(hits.filter((entry) => entry?.layer === layer).map((entry) => entry!.hit));
  }

  /** Hover scales with hold, then the label or preview of the pointed-at hotspot. */
  function applyPointing(targets: readonly Object3D[], pointed: Object3D | null, now: number): void {
    for (const target of targets) {
      if (target === pointed) target.userData.lastPointedAt = now;
      target.userData.hoverScale = hoverHeld(target.userData.lastPointedAt ?? 0, now) ? POINTED_SCALE : 1;
      if (target.userData.polygon) target.scale.setScalar(target.userData.hoverScale);
    }
    const hotspot = pointed?.userData.hotspot;
    if (pressed) hover.hide();
    else if (pointed && hotspot && !hasHotspotCallout(hotspot)) hover.show(hotspot, pointed, layers.some((layer) => layer.blocksHover()));
    else hover.release(now);
  }

  function updateXrControllerVisuals(now: number): void {
    const raycaster = three.raycaster!;
    const hotspotTargets = selectableHotspotObjects();
    let pointed: Object3D | null = null;
    const layerHits: Array<{ layer: VrLayer; hit: VrHit } | null> = [];
    for (const controller of controllers) {
      if (!controller.object.visible) continue;
      aimFromController(raycaster, controller, work().m);
      // The in-world interfaces are drawn over everything, so they catch the ray before the hotspots.
      const onLayer = layerHit(controller.index);
      const hit = onLayer ? null : firstHit(raycaster, hotspotTargets);
      showControllerHit(controller, onLayer?.distance ?? hit?.distance ?? null);
      if (onLayer) layerHits.push(onLayer);
      if (hit) pointed = hit.target;
    }
    tellLayersPointed(layerHits);
    applyPointing(hotspotTargets, pointed, now);
  }

  function updateDesktopVrGazeTarget(now: number): void {
    const { raycaster, camera } = three;
    const targets = selectableHotspotObjects();
    raycaster!.setFromCamera(work().ndc.set(0, 0), camera!);
    const onLayer = layerHit(null);
    tellLayersPointed([onLayer]);
    // An in-world interface in front of the hotspots hides them from the gaze.
    gazeTarget = onLayer ? null : (firstHit(raycaster!, targets)?.target ?? null);
    for (const reticle of reticles?.querySelectorAll('.stereo-reticle') ?? []) reticle.classList.toggle('targeted', Boolean(gazeTarget));
    applyPointing(targets, gazeTarget, now);
  }

  function onControllerSelect(controller: Controller): void {
    aimFromController(three.raycaster!, controller, work().m);
    selectAlongRay('controller', controller.index, firstHit(three.raycaster!, selectableHotspotObjects())?.target ?? null);
  }

  function onControllerSelectEnd(controller: Controller): void {
    for (const layer of layers) layer.selectEnd(controller.index);
  }

  function onStereoClick(x: number, y: number, width: number, height: number): void {
    const { raycaster, camera } = three;
    if (!raycaster || !camera) return;
    const [left] = stereoViewports(width, height);
    camera.aspect = left![2] / left![3];
    camera.updateProjectionMatrix();
    const ndc = stereoClickNdc(x, y, width, height);
    raycaster.setFromCamera(work().ndc.set(ndc.x, ndc.y), camera);
    selectAlongRay('click', null, gazeTarget);
  }

  function updateVrUi(active: boolean): void {
    modes.set('vr', active);
    if (shownActive === active) return;
    shownActive = active;
    tour?.classList.toggle('vr-active', active);
    if (button) {
      button.innerHTML = active ? uiIcons.close : uiIcons.glasses;
      setButtonLabel(button, active ? 'Exit VR' : 'Enter VR');
    }
  }

  function leaveVrInterface(): void {
    updateVrUi(false);
    resetVrHotspotMotion(hotspotObjects());
    for (const layer of layers) layer.reset();
    title.dispose();
    hover.hide();
  }

  function enterDesktopVr(): void {
    desktop = true;
    updateVrUi(true);
    setHidden(reticles, false);
    tour?.requestFullscreen?.().catch(() => undefined);
  }

  function exitDesktopVr(): void {
    desktop = false;
    gazeTarget = null;
    byId('stage')?.style.removeProperty('cursor');
    for (const reticle of reticles?.querySelectorAll('.stereo-reticle') ?? []) reticle.classList.remove('targeted');
    setHidden(reticles, true);
    leaveVrInterface();
    if (document.fullscreenElement) void document.exitFullscreen().catch(() => undefined);
  }

  async function isImmersiveVrSupported(): Promise<boolean> {
    try {
      return Boolean(await xrSystem()?.isSessionSupported('immersive-vr'));
    } catch {
      return false;
    }
  }

  function onSessionEnd(): void {
    session = null;
    leaveVrInterface();
  }

  /** Asks for a headset session; false when there is none or it cannot be handed to the renderer. */
  async function enterImmersive(): Promise<boolean> {
    const xr = xrSystem();
    const renderer = three.renderer;
    if (!xr || !renderer) return false;
    let granted: XrSession | null = null;
    try {
      granted = await xr.requestSession('immersive-vr', { optionalFeatures: ['dom-overlay'], domOverlay: { root: byId('xrOverlay') } });
      granted.addEventListener('end', onSessionEnd);
      session = granted;
      await renderer.xr.setSession(granted as unknown as XRSession);
      updateVrUi(true);
      return true;
    } catch {
      if (granted) {
        granted.removeEventListener('end', onSessionEnd);
        void granted.end().catch(() => undefined);
      }
      session = null;
      return false;
    }
  }

  async function toggleVrMode(): Promise<void> {
    if (!three.renderer) return;
    if (session) {
      await session.end().catch(() => undefined);
      return;
    }
    if (desktop) {
      exitDesktopVr();
      return;
    }
    if ((await isImmersiveVrSupported()) && (await enterImmersive())) return;
    enterDesktopVr();
  }

  function renderDesktopVr(): boolean {
    const { renderer, scene, camera } = three;
    if (!desktop || !renderer || !scene || !camera) return false;
    const { width, height } = stageSize();
    const viewports = stereoViewports(width, height);
    renderer.setScissorTest(true);
    renderer.clear();
    camera.aspect = viewports[0]![2] / viewports[0]![3];
    camera.updateProjectionMatrix();
    for (const [x, y, w, h] of viewports) {
      renderer.setViewport(x, y, w, h);
      renderer.setScissor(x, y, w, h);
      renderer.render(scene, camera);
    }
    renderer.setScissorTest(false);
    renderer.setViewport(0, 0, viewports[1]![0] + viewports[1]![2], viewports[1]![3]);
    return true;
  }

  function showVrArrivalTitle(scene: TourScene): void {
    if (modes.is('guidedTour')) return;
    const areas = config.project.areas ?? [];
    const kicker = areas.length > 1 ? (areas.find((area) => area.id === scene.areaId)?.name ?? '') : '';
    title.show(kicker, (scene.name || '').trim() || 'Scene');
  }

  services.provide('toggleVrMode', toggleVrMode);
  services.provide('isImmersiveVrSupported', isImmersiveVrSupported);
  services.provide('vrFadeTo', (target, durationMs) => fade.fadeTo(target, durationMs));
  services.provide('showVrTitle', (kicker, text) => {
    if (isVrActive()) title.show(kicker, text);
  });
  services.provide('addVrLayer', (layer) => void layers.push(layer));

  if (button && config.project.viewer?.buttons?.vr !== false) {
    setHidden(button, false);
    button.addEventListener('click', () => void toggleVrMode());
  }
  document.addEventListener('fullscreenchange', () => {
    if (desktop && !document.fullscreenElement) exitDesktopVr();
  });
  events.on('sceneOpened', ({ scene }) => {
    if (isVrActive()) showVrArrivalTitle(scene);
  });
  events.on('sceneWillOpen', () => hover.hide());
  events.on('visitorInput', ({ kind }) => {
    if (kind === 'press') {
      pressed = true;
      hover.hide();
    } else if (kind === 'release') {
      pressed = false;
    }
  });
  events.on('stageClick', ({ x, y, width, height }) => {
    if (desktop) onStereoClick(x, y, width, height);
  });

  frame.add('vr', () => {
    const camera = headCamera();
    if (!camera) return;
    if (controllers.length === 0) controllers = setupXrControllers(core, onControllerSelect, onControllerSelectEnd);
    const active = isVrActive();
    const now = performance.now();
    updateVrUi(active);
    const { head, forward, v } = work();
    camera.getWorldPosition(head);
    camera.getWorldDirection(forward);
    if (core.isPresenting()) updateXrControllerVisuals(now);
    fade.update(active, head);
    if (!active) return;
    title.update();
    if (desktop) updateDesktopVrGazeTarget(now);
    updateVrHotspotMotion(hotspotObjects(), {
      now,
      head,
      forward,
      scratch: v,
      reducedMotion: config.prefersReducedMotion,
      entrance: config.settings.hotspotEntrance !== 'off',
    });
    hover.fadeIn(config.prefersReducedMotion);
  });
  frame.add('draw', renderDesktopVr);
}
