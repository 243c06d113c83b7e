// The in-world VR panel: a card with the hotspot's title, description and close button 1.4 m ahead,
// and below it the attachment (a model that turns, zooms, pulls apart and fills the view; a picture or
// gallery; a document that pages) on a frame whose buttons are drawn into its texture. It joins VR
// pointing as a layer, owns the `vrPanel` mode and offers `showVrPanel`, `hideVrPanel`, `zoomVrPanel`
// and `vrPanelSync`. It closes on a miss, a scene change, the guided tour starting and VR ending, and
// frees every texture, geometry and model it made.

import { readableTextOn } from '../../../../present/colour.ts';
import { hotspotColor, type Hotspot } from '../../../../../document/index.ts';
import type { PlayerCore } from '../../../core/index.ts';
import { assetById, sourceForAsset } from '../../../core/lookups.ts';
import type { VrHit, VrPanelSync } from '../../../core/services.ts';
import type { ThreeNamespace } from '../../../core/three.ts';
import { mediaAssetForHotspot } from '../../../hotspots/style.ts';
import { flatForward } from '../../../shared/headAngles.ts';
import { wrapGalleryIndex } from '../gallery.ts';
import type { PdfDocument } from '../pdf/pdfjs.ts';
import {
  disposeObject,
  flatPlane,
  loadModel,
  loadPictureTexture,
  mipmappedTexture,
  openPdf,
  pageTexture,
  type ExplodeEntry,
  type LoadedAttachment,
} from './attachments.ts';
import { clampZoom, flatFit, LOADING_KIND, loadingText, pagerText, regionAt, VR_PANEL, vrPanelContent, type AttachmentKind, type PanelAction, type Region } from './layout.ts';
import { drawLoadingCard, drawPanelCard, drawPanelFrame } from './textures.ts';

type Object3D = ThreeNamespace.Object3D;
type Mesh = ThreeNamespace.Mesh<ThreeNamespace.PlaneGeometry, ThreeNamespace.MeshBasicMaterial>;

const sourceOf = (assetId: string | undefined) => (assetId ? (sourceForAsset(assetById(assetId)) ?? '') : '');
const IDLE_TURN = 0.006;
const DRAG_GAIN = 2.2;
const PITCH_LIMIT = 1.2;

interface Shown {
  hotspot: Hotspot;
  accent: string;
  kind: AttachmentKind | null;
  attachment: LoadedAttachment | null;
  zoom: number;
  exploded: boolean;
  fullscreen: boolean;
  interacted: boolean;
  /** The card's bottom edge and the frame's first-placed centre. */
  cardBottom: number;
  frameRestY: number;
  attachRestY: number;
  frameSize: { width: number; height: number };
  pager: { index: number; count: number } | null;
  gallery: string[];
  /** The first picture's plane size: later pictures are fitted into it. */
  pictureBox: { width: number; height: number } | null;
  pdf: PdfDocument | null;
  drag: { controller: number; yaw: number; pitch: number; x: number; y: number } | null;
}

export function installVrPanel(core: PlayerCore): void {
  const { three, modes, services, events, config } = core;
  let group: ThreeNamespace.Group | null = null;
  let card: Mesh | null = null;
  let frame: Mesh | null = null;
  let loading: { mesh: Mesh; timer: number } | null = null;
  let shown: Shown | null = null;
  /** Every open and close takes a new token: a load finishing under an old one is thrown away. */
  let token = 0;
  let pageToken = 0;
  const tourAccent = () => config.project.theme?.accentColor || '#f59e0b';
  const headCamera = (): ThreeNamespace.Camera | null => (core.isPresenting() ? three.renderer!.xr.getCamera() : three.camera);

  function ensureGroup(): ThreeNamespace.Group {
    const THREE = three.THREE!;
    if (group) return group;
    group = new THREE.Group();
    group.renderOrder = VR_PANEL.renderOrder;
    const hemisphere = new THREE.HemisphereLight(0xffffff, 0x334155, 1.8);
    const key = new THREE.DirectionalLight(0xffffff, 2.4);
    key.position.set(3, 4, 5);
    const fill = new THREE.DirectionalLight(0xffffff, 0.7);
    fill.position.set(-4, 2, -3);
    group.add(hemisphere, key, fill);
    group.visible = false;
    three.scene!.add(group);
    return group;
  }

  function planeMesh(canvas: HTMLCanvasElement, width: number, regions: Region[]): Mesh {
    const THREE = three.THREE!;
    const height = (width * canvas.height) / canvas.width;
    const mesh = new THREE.Mesh(
      new THREE.PlaneGeometry(width, height),
      new THREE.MeshBasicMaterial({ map: mipmappedTexture(THREE, canvas), side: THREE.DoubleSide, transparent: true, depthTest: false, depthWrite: false }),
    ) as Mesh;
    mesh.renderOrder = VR_PANEL.renderOrder;
    mesh.userData.regions = regions;
    return mesh;
  }

  /** Puts the panel 1.4 m ahead: in a headset at eye level (a panel opened while looking down would
   *  otherwise lie on the floor); in the stereo view along the view, under the fixed reticle. */
  function place(): void {
    const camera = headCamera();
    if (!group || !camera) return;
    const THREE = three.THREE!;
    const head = camera.getWorldPosition(new THREE.Vector3());
    const forward = camera.getWorldDirection(new THREE.Vector3());
    if (core.isPresenting()) {
      const flat = flatForward(forward);
      group.position.set(head.x + flat.x * VR_PANEL.distance, head.y, head.z + flat.z * VR_PANEL.distance);
      group.lookAt(head.x, head.y, head.z);
    } else {
      group.position.copy(head).addScaledVector(forward, VR_PANEL.distance);
      camera.getWorldQuaternion(group.quaternion);
    }
  }

  function hideLoading(): void {
    if (!loading) return;
    window.clearInterval(loading.timer);
    disposeObject(loading.mesh);
    loading = null;
  }

  /** The loading card under the card, redrawn every 80 ms; `failed` leaves a still message instead. */
  function showLoading(kind: AttachmentKind, accent: string, cardBottom: number) {
    const THREE = three.THREE!;
    const canvas = document.createElement('canvas');
    const barColour = readableTextOn(accent) === '#ffffff' ? tourAccent() : accent;
    const state = { loaded: 0, total: 0, done: false };
    const draw = () => {
      const fraction = !state.done && state.total > 0 ? state.loaded / state.total : null;
      drawLoadingCard(canvas, loadingText(LOADING_KIND[kind], state), fraction, barColour, performance.now());
      if (loading) loading.mesh.material.map!.needsUpdate = true;
    };
    drawLoadingCard(canvas, loadingText(LOADING_KIND[kind], state), null, barColour, performance.now());
    const mesh = planeMesh(canvas, VR_PANEL.cardWidth, []);
    mesh.material.map!.generateMipmaps = false;
    mesh.material.map!.minFilter = THREE.LinearFilter;
    mesh.position.set(0, cardBottom - mesh.geometry.parameters.height / 2, VR_PANEL.depth);
    group!.add(mesh);
    loading = { mesh, timer: window.setInterval(draw, 80) };
    return (loaded: number, total: number, done: boolean) => Object.assign(state, { loaded, total, done });
  }

  /** The card that stays when the attachment could not be loaded, saying so. */
  function showFailure(kind: AttachmentKind, cardBottom: number): void {
    hideLoading();
    const canvas = document.createElement('canvas');
    drawLoadingCard(canvas, `Could not load the ${LOADING_KIND[kind]}.`, 'none', '', 0);
    const mesh = planeMesh(canvas, VR_PANEL.cardWidth, []);
    mesh.position.set(0, cardBottom - mesh.geometry.parameters.height / 2, VR_PANEL.depth);
    group!.add(mesh);
    loading = { mesh, timer: 0 };
  }

  function drawFrame(): void {
    if (!shown?.attachment) return;
    const { frameSize, fullscreen, exploded, pager } = shown;
    const drawn = drawPanelFrame(frameSize.width, frameSize.height, shown.accent, {
      fullscreen,
      explodable: shown.attachment.explode.length > 0,
      exploded,
      pager: pager ? pagerText(pager.index, pager.count) : null,
    });
    if (!frame) {
      frame = planeMesh(drawn.canvas, frameSize.width, drawn.regions);
      group!.add(frame);
    } else {
      frame.material.map?.dispose();
      frame.material.map = mipmappedTexture(three.THREE!, drawn.canvas);
      frame.material.needsUpdate = true;
      frame.userData.regions = drawn.regions;
    }
  }

  function applyScale(): void {
    if (!shown?.attachment) return;
    shown.attachment.holder.scale.setScalar(shown.attachment.baseScale * shown.zoom);
  }

  function disposeContent(): void {
    hideLoading();
    for (const object of [card, frame, shown?.attachment?.holder ?? null]) disposeObject(object);
    card = null;
    frame = null;
    void shown?.pdf?.loadingTask.destroy();
    if (shown?.fullscreen) setPanorama(true);
    shown = null;
  }

  /** Hides the panorama while an attachment fills the view (black surrounds it then), or shows it. */
  function setPanorama(visible: boolean): void {
    for (const child of three.scene?.children ?? []) if (child.name === 'panorama') child.visible = visible;
  }

  function hide(): void {
    if (!group) return;
    token += 1;
    pageToken += 1;
    disposeContent();
    group.visible = false;
    modes.set('vrPanel', false);
  }

  async function show(hotspot: Hotspot): Promise<void> {
    if (!three.THREE || !three.scene) return;
    const THREE = three.THREE;
    ensureGroup();
    disposeContent();
    const myToken = (token += 1);
    pageToken += 1;
    group!.visible = true;
    place();
    modes.set('vrPanel', true);
    const content = vrPanelContent(hotspot, sourceOf, mediaAssetForHotspot(hotspot, config.project.assets ?? [])?.name ?? '');
    const accent = hotspotColor(hotspot);
    const withAttachment = content.attachment !== null;
    const drawnCard = drawPanelCard(content.title, content.description, accent, withAttachment);
    card = planeMesh(drawnCard.canvas, VR_PANEL.cardWidth, drawnCard.regions);
    const cardHeight = card.geometry.parameters.height;
    const cardY = withAttachment ? VR_PANEL.cardTopWithAttachment - cardHeight / 2 : 0;
    card.position.set(0, cardY, VR_PANEL.depth);
    group!.add(card);
    const cardBottom = cardY - cardHeight / 2;
    shown = {
      hotspot, accent, kind: null, attachment: null, zoom: 1, exploded: false, fullscreen: false, interacted: false,
      cardBottom, frameRestY: 0, attachRestY: 0, frameSize: { width: 0, height: 0 }, pager: null,
      gallery: content.gallery, pictureBox: null, pdf: null, drag: null,
    };
    if (!content.attachment) return;
    const { kind, source } = content.attachment;
    const progress = showLoading(kind, accent, cardBottom);
    const loaded = await loadAttachment(THREE, kind, source, progress);
    if (myToken !== token || shown?.hotspot !== hotspot) {
      disposeObject(loaded?.holder ?? null);
      void loaded?.document?.loadingTask.destroy();
      return;
    }
    if (!loaded) return showFailure(kind, cardBottom);
    hideLoading();
    attach(kind, loaded);
  }

  async function loadAttachment(THREE: NonNullable<typeof three.THREE>, kind: AttachmentKind, source: string, progress: (l: number, t: number, d: boolean) => void): Promise<LoadedAttachment | null> {
    if (kind === 'model') return loadModel(THREE, source, progress);
    if (kind === 'image') {
      const picture = await loadPictureTexture(THREE, source);
      progress(1, 1, true);
      return picture ? flatPlane(THREE, picture.texture, picture.aspect) : null;
    }
    const pdf = await openPdf(source);
    progress(1, 1, true);
    const page = pdf ? await pageTexture(THREE, pdf, 1) : null;
    if (!pdf || !page) {
      void pdf?.loadingTask.destroy();
      return null;
    }
    return { ...flatPlane(THREE, page.texture, page.aspect), document: pdf, pageCount: pdf.numPages };
  }

  function attach(kind: AttachmentKind, loaded: LoadedAttachment): void {
    const state = shown!;
    state.kind = kind;
    state.attachment = loaded;
    state.pdf = loaded.document;
    const gallery = kind === 'image' && state.gallery.length > 1;
    if (kind === 'image') {
      const plane = loaded.plane!.geometry.parameters;
      state.pictureBox = { width: plane.width, height: plane.height };
      const fit = Math.min(1, (VR_PANEL.cardWidth - VR_PANEL.frameMargin) / plane.width);
      loaded.baseScale = fit;
      state.frameSize = { width: VR_PANEL.cardWidth, height: plane.height * fit + VR_PANEL.frameMargin + (gallery ? VR_PANEL.pageStrip : 0) };
    } else if (kind === 'document') {
      state.frameSize = { width: VR_PANEL.cardWidth, height: loaded.frame.height };
    } else {
      state.frameSize = { width: VR_PANEL.cardWidth, height: Math.max(VR_PANEL.minModelFrame, loaded.frame.height * loaded.baseScale * 0.85) };
    }
    const clearance = kind === 'model' ? Math.max(VR_PANEL.minModelFrame, loaded.frame.height * loaded.baseScale) / 2 : 0.03;
    if (kind === 'document') state.pager = { index: 0, count: loaded.pageCount };
    else if (gallery) state.pager = { index: 0, count: state.gallery.length };
    state.frameRestY = state.cardBottom - state.frameSize.height / 2;
    drawFrame();
    frame!.position.set(0, state.frameRestY, VR_PANEL.depth);
    const z = VR_PANEL.depth + clearance + 0.03;
    let y = state.frameRestY - (gallery ? VR_PANEL.pageStrip / 2 : 0);
    if (kind === 'model') {
      // The model floats in front of the frame: shrunk and pulled in so it looks centred inside it.
      const perspective = (VR_PANEL.distance - z) / (VR_PANEL.distance - VR_PANEL.depth);
      loaded.baseScale *= Math.min(1, (0.85 * Math.min(state.frameSize.width, state.frameSize.height) * perspective) / VR_PANEL.modelFit);
      y = state.frameRestY * perspective;
    }
    state.attachRestY = y;
    loaded.holder.position.set(0, y, z);
    applyScale();
    group!.add(loaded.holder);
  }

  function zoomBy(step: number): boolean {
    if (!shown?.attachment) return false;
    shown.zoom = clampZoom(shown.zoom + step);
    applyScale();
    return true;
  }

  function toggleExplode(): void {
    if (!shown?.attachment || shown.attachment.explode.length === 0) return;
    shown.exploded = !shown.exploded;
    shown.interacted = true;
    drawFrame();
  }

  function toggleFullscreen(): void {
    if (!shown?.attachment || !frame) return;
    shown.fullscreen = !shown.fullscreen;
    const full = shown.fullscreen;
    shown.zoom = full ? VR_PANEL.fullscreenZoom : 1;
    applyScale();
    frame.scale.setScalar(shown.zoom);
    if (card) card.visible = !full;
    setPanorama(!full);
    frame.position.y = full ? 0 : shown.frameRestY;
    shown.attachment.holder.position.y = full ? 0 : shown.attachRestY;
    drawFrame();
  }

  async function page(delta: number): Promise<void> {
    const state = shown;
    if (!state?.attachment?.plane || !state.pager) return;
    const THREE = three.THREE!;
    const myToken = (pageToken += 1);
    if (state.kind === 'document' && state.pdf) {
      const next = Math.min(state.pager.count - 1, Math.max(0, state.pager.index + delta));
      if (next === state.pager.index) return;
      const drawn = await pageTexture(THREE, state.pdf, next + 1);
      if (myToken !== pageToken || shown !== state || !drawn) return drawn?.texture.dispose();
      swapPlane(state, drawn.texture, drawn.aspect, null);
      state.pager.index = next;
    } else if (state.kind === 'image') {
      // Paging back from the first picture lands on the last (a plain `%` would give −1).
      const next = wrapGalleryIndex(state.pager.index + delta, state.gallery.length);
      const picture = await loadPictureTexture(THREE, state.gallery[next]!);
      if (myToken !== pageToken || shown !== state || !picture) return picture?.texture.dispose();
      swapPlane(state, picture.texture, picture.aspect, state.pictureBox);
      state.pager.index = next;
    }
    drawFrame();
  }

  function swapPlane(state: Shown, texture: ThreeNamespace.Texture, aspect: number, box: { width: number; height: number } | null): void {
    const plane = state.attachment!.plane!;
    plane.material.map?.dispose();
    plane.material.map = texture;
    plane.material.needsUpdate = true;
    const size = flatFit(aspect, box ?? undefined);
    plane.geometry.dispose();
    plane.geometry = new three.THREE!.PlaneGeometry(size.width, size.height);
  }

  function perform(action: PanelAction): boolean {
    switch (action) {
      case 'close': hide(); break;
      case 'fullscreen': toggleFullscreen(); break;
      case 'zoomIn': zoomBy(VR_PANEL.zoomStep); break;
      case 'zoomOut': zoomBy(-VR_PANEL.zoomStep); break;
      case 'explode': toggleExplode(); break;
      case 'prevPage': void page(-1); break;
      case 'nextPage': void page(1); break;
    }
    return true;
  }

  /** The panel object a hit belongs to (card, frame or attachment) and the button under it. */
  function resolveHit(hit: VrHit): { part: Object3D | null; action: PanelAction | null } {
    const parts: Array<Object3D | null> = [card, frame, shown?.attachment?.holder ?? null];
    for (let node: Object3D | null = hit.object; node; node = node.parent) {
      if (!parts.includes(node)) continue;
      const regions = node.userData.regions as Region[] | undefined;
      return { part: node, action: regions && hit.uv ? regionAt(regions, hit.uv.x, hit.uv.y) : null };
    }
    return { part: null, action: null };
  }

  /** A direction's yaw and pitch (radians) as the controller drag measures them. */
  function controllerAngles(controller: number): { yaw: number; pitch: number } | null {
    const object = three.renderer?.xr.getController(controller);
    if (!object) return null;
    const direction = new three.THREE!.Vector3(0, 0, -1).applyQuaternion(object.getWorldQuaternion(new three.THREE!.Quaternion()));
    return { yaw: Math.atan2(direction.x, direction.z), pitch: Math.asin(Math.max(-1, Math.min(1, direction.y))) };
  }

  function updateExplode(entries: readonly ExplodeEntry[], exploded: boolean): void {
    for (const { part, base, offset } of entries) {
      const tx = base.x + (exploded ? offset.x : 0);
      const ty = base.y + (exploded ? offset.y : 0);
      const tz = base.z + (exploded ? offset.z : 0);
      part.position.x += (tx - part.position.x) * 0.12;
      part.position.y += (ty - part.position.y) * 0.12;
      part.position.z += (tz - part.position.z) * 0.12;
    }
  }

  function update(): void {
    if (!group?.visible || !modes.is('vr')) return;
    if (!core.isPresenting()) place();
    const state = shown;
    const holder = state?.attachment?.holder;
    if (!state || !holder || state.kind !== 'model') return;
    if (state.drag) {
      const now = controllerAngles(state.drag.controller);
      if (now) {
        holder.rotation.y = state.drag.y - (now.yaw - state.drag.yaw) * DRAG_GAIN;
        holder.rotation.x = Math.max(-PITCH_LIMIT, Math.min(PITCH_LIMIT, state.drag.x - (now.pitch - state.drag.pitch) * DRAG_GAIN));
      }
    } else if (!state.interacted && (state.hotspot as { autoRotate?: unknown }).autoRotate !== false) {
      holder.rotation.y += IDLE_TURN;
    }
    updateExplode(state.attachment!.explode, state.exploded);
  }

  const sync: VrPanelSync = {
    getState: () =>
      shown?.attachment
        ? { rotationX: shown.attachment.holder.rotation.x, rotationY: shown.attachment.holder.rotation.y, zoom: shown.zoom, exploded: shown.exploded, fullscreen: shown.fullscreen }
        : null,
    setRotation(x, y) {
      const holder = shown?.attachment?.holder;
      if (!holder) return;
      if (typeof x === 'number' && Number.isFinite(x)) holder.rotation.x = Math.max(-PITCH_LIMIT, Math.min(PITCH_LIMIT, x));
      if (typeof y === 'number' && Number.isFinite(y)) holder.rotation.y = y;
    },
    setZoom(target) {
      if (!shown?.attachment || typeof target !== 'number' || !Number.isFinite(target)) return;
      shown.zoom = clampZoom(target);
      applyScale();
    },
    setExploded(value) {
      if (shown?.attachment && Boolean(value) !== shown.exploded) toggleExplode();
    },
    setFullscreen(value) {
      if (shown?.attachment && Boolean(value) !== shown.fullscreen) toggleFullscreen();
    },
  };

  services.provide('showVrPanel', (hotspot) => void show(hotspot));
  services.provide('hideVrPanel', hide);
  services.provide('zoomVrPanel', (step) => modes.is('vrPanel') && zoomBy(step));
  services.provide('vrPanelSync', () => sync);
  services.need('addVrLayer')({
    targets: () => (group?.visible ? [card, frame, shown?.attachment?.holder ?? null].filter((o): o is Object3D => Boolean(o?.visible)) : []),
    select(hit, via) {
      const { part, action } = resolveHit(hit);
      if (action) return perform(action);
      const state = shown;
      if (state?.kind === 'model' && hit.controller !== null && via === 'controller' && (part === frame || part === state.attachment?.holder)) {
        const angles = controllerAngles(hit.controller);
        const holder = state.attachment!.holder;
        if (angles) state.drag = { controller: hit.controller, ...angles, x: holder.rotation.x, y: holder.rotation.y };
        state.interacted = true;
      }
      return true;
    },
    miss() {
      // A panel filling the view closes only by its own button.
      if (modes.is('vrPanel') && !shown?.fullscreen) hide();
    },
    selectEnd(controller) {
      if (shown?.drag?.controller === controller) shown.drag = null;
    },
    pointed: () => undefined,
    blocksHover: () => modes.is('vrPanel'),
    reset: hide,
  });
  events.on('sceneWillOpen', hide);
  modes.watch('guidedTour', (active) => {
    if (active) hide();
  });
  core.frame.add('vr', update);
}
