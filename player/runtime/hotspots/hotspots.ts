// Hotspot presentation and activation: page nodes over the 3D view (kept glued to their directions
// every frame, revealed with a short entrance), their 3D counterparts, scene-link previews, scene sounds
// and the single activation entry for clicks, taps and VR selection.

export { opensLinkDirectly } from '../../../document/index.ts';
import {
  clampIconSize,
  clampTextSize,
  hotspotColor,
  hotspotIconName,
  hotspotTypeLabel,
  opensLinkDirectly,
  safeLinkUrl,
  sphericalPosition,
  type Hotspot,
  type InfoHotspot,
  type NavigationHotspot,
  type TextHotspot,
  type TourScene,
} from '../../../document/index.ts';
import { byId, createElement } from '../core/dom.ts';
import { markerIconBodies, tourProject } from '../core/embedded.ts';
import {
  entranceAction,
  entranceMode,
  hasHotspotCallout,
  hasHotspotPolygon,
  hotspotOpacity,
  meshVisibleIn,
  revealDelayMs,
  showInOf,
  wallTextBoxColor,
  type ShowInMode,
} from './style.ts';
import { assetById, getSceneThumbnailSource, sceneById, sourceForAsset } from '../core/lookups.ts';
import { clamp } from '../core/math.ts';
import { core, runtimeFlags, type ThreeNamespace } from '../core/state.ts';
import { isWelcomeOpen } from '../features/chrome/chrome.ts';
import { handleQuizHotspotClick } from '../features/training/training.ts';
import { hideVrHoverLabel, isVrActive } from '../features/vr/vr.ts';
import { hideVrWorldPanel, showVrWorldPanel } from '../features/vr/vrPanel.ts';
import { showPanel } from '../features/panels/panels.ts';
import {
  buildFloorArrow,
  buildFloorRing,
  buildHighlight,
  buildLandmark,
  buildStandingArrow,
  buildWallVideo,
  landmarkHasContent,
  setHoveredPolygon,
  toggleWallVideo,
} from '../features/floorMarkers/floorMarkers.ts';
import { buildMarkerMesh, buildWallTextMesh, disposeHotspotObject } from './meshes.ts';
import { navigateByHotspot } from '../features/scenes/navigation.ts';

export const PROJECTION_RADIUS = 4.5;

export interface HotspotNodeEntry {
  node: HTMLElement;
  yaw: number;
  pitch: number;
  noEntrance: boolean;
  revealed: boolean;
  world: { x: number; y: number; z: number };
  displayed: boolean | null;
  left: string;
  top: string;
}

export const hotspotNodes: HotspotNodeEntry[] = [];
export const hotspotObjects: ThreeNamespace.Object3D[] = [];

// Icons ----------------------------------------------------------------------------------------------

/** A marker icon in its own 24×24 `svg` (a name without a body shows the info icon). */
export function iconSvg(name: string, stroke = 'currentColor'): string {
  const bodies = markerIconBodies();
  const body = bodies[name] ?? bodies.info ?? '';
  return (
    `<svg viewBox="0 0 24 24" fill="none" stroke="${stroke.replace(/"/g, '')}" stroke-width="2.4" ` +
    `stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${body}</svg>`
  );
}

export function hotspotIconImageSource(hotspot: Hotspot): string {
  return sourceForAsset(assetById(hotspot.iconAssetId)) ?? '';
}

/** The icon of a hotspot as page content: its custom marker picture, else its line icon. */
export function hotspotIcon(hotspot: Hotspot): HTMLElement {
  const holder = createElement('span', 'viewer-hotspot-icon');
  const picture = hotspotIconImageSource(hotspot);
  if (picture) {
    const image = createElement('img', 'viewer-hotspot-image');
    image.src = picture;
    image.alt = '';
    image.draggable = false;
    holder.append(image);
  } else {
    holder.innerHTML = iconSvg(hotspotIconName(hotspot));
  }
  return holder;
}

// Building -------------------------------------------------------------------------------------------

function positionOf(hotspot: Hotspot): { yaw: number; pitch: number } {
  const yaw = Number(hotspot.position?.yaw);
  const pitch = Number(hotspot.position?.pitch);
  return { yaw: Number.isFinite(yaw) ? yaw : 0, pitch: Number.isFinite(pitch) ? pitch : 0 };
}

function baseNode(hotspot: Hotspot): HTMLButtonElement {
  const node = createElement('button');
  node.type = 'button';
  const { yaw, pitch } = positionOf(hotspot);
  node.dataset.hotspotId = hotspot.id;
  node.dataset.yaw = String(yaw);
  node.dataset.pitch = String(pitch);
  return node;
}

/** Adds a page node pinned to a direction to the overlay and the per-scene list. */
export function registerHotspotNode(node: HTMLElement, yaw: number, pitch: number, noEntrance = false): HotspotNodeEntry {
  const entry: HotspotNodeEntry = {
    node,
    yaw,
    pitch,
    noEntrance,
    revealed: false,
    world: sphericalPosition(yaw, pitch, PROJECTION_RADIUS),
    displayed: null,
    left: '',
    top: '',
  };
  node.style.display = 'none';
  byId('overlay')?.append(node);
  hotspotNodes.push(entry);
  return entry;
}

/** The standard marker page node (also used by later builders as their fallback). */
export function buildStandardMarkerNode(hotspot: Hotspot): HTMLButtonElement {
  const node = baseNode(hotspot);
  const classes = ['viewer-hotspot', String(hotspot.type), `label-${hotspot.labelMode || 'hover'}`];
  if (hotspot.pulse) classes.push('pulse');
  if (hotspot.pulse && hotspot.pulseStyle === 'ripple') classes.push('pulse-ripple');
  if (hotspot.markerShape && hotspot.markerShape !== 'circle') classes.push(`shape-${hotspot.markerShape}`);
  node.className = classes.join(' ');
  node.style.setProperty('--pin-color', hotspotColor(hotspot));
  node.style.setProperty('--hotspot-size', `${clampIconSize(hotspot.iconSize)}px`);
  const label = createElement('span', 'viewer-hotspot-label');
  label.append(createElement('small', undefined, hotspotTypeLabel(hotspot)), createElement('strong', undefined, hotspot.label || hotspotTypeLabel(hotspot)));
  node.append(hotspotIcon(hotspot), label);
  node.setAttribute('aria-label', hotspot.label || hotspotTypeLabel(hotspot));
  return node;
}

export function buildStandardMarker(hotspot: Hotspot): void {
  const node = buildStandardMarkerNode(hotspot);
  wireHotspotNode(node, hotspot);
  const { yaw, pitch } = positionOf(hotspot);
  registerHotspotNode(node, yaw, pitch);
  const mesh = buildMarkerMesh(hotspot);
  if (mesh) addHotspotObject(mesh);
}

function buildWallText(hotspot: TextHotspot): void {
  const node = baseNode(hotspot);
  node.className = 'viewer-wall-text';
  if (hotspot.textBackground) {
    node.classList.add('boxed');
    node.style.setProperty('--wall-text-box', wallTextBoxColor(hotspot.textBackground, hotspot.textBackgroundOpacity));
  }
  if (hotspot.textWeight === 'regular') node.classList.add('regular');
  if (typeof hotspot.tilt === 'number' && Number.isFinite(hotspot.tilt)) node.style.setProperty('--wall-tilt', `${-hotspot.tilt}deg`);
  node.style.setProperty('--wall-text-color', hotspot.textColor || hotspot.iconColor || '#60a5fa');
  node.style.setProperty('--wall-text-size', `${clampTextSize(hotspot.textSize)}px`);
  node.style.textAlign = hotspot.textAlign || 'center';
  node.append(createElement('strong', undefined, hotspot.text || hotspot.label || 'Wall text'));
  if (hotspot.subtitle) node.append(createElement('span', undefined, hotspot.subtitle));
  wireHotspotNode(node, hotspot);
  const { yaw, pitch } = positionOf(hotspot);
  registerHotspotNode(node, yaw, pitch);
  const mesh = buildWallTextMesh(hotspot);
  if (mesh) addHotspotObject(mesh);
}

export function addHotspotObject(object: ThreeNamespace.Object3D): void {
  hotspotObjects.push(object);
  core.scene?.add(object);
}

/** Builds one hotspot by kind (the first rule that applies decides). */
export function buildHotspotNode(hotspot: Hotspot): void {
  if (hotspot.type === 'video' && (hotspot as { onWall?: boolean }).onWall) buildWallVideo(hotspot);
  else if (hasHotspotCallout(hotspot)) buildLandmark(hotspot);
  else if (hasHotspotPolygon(hotspot)) buildHighlight(hotspot);
  else if (hotspot.type === 'text') buildWallText(hotspot as TextHotspot);
  else if (hotspot.type === 'navigation' && hotspot.navigationStyle === 'pointer') buildStandingArrow(hotspot);
  else if (hotspot.type === 'navigation' && hotspot.navigationStyle === 'arrow') buildFloorArrow(hotspot);
  else if (hotspot.type === 'navigation' && hotspot.navigationStyle === 'move') buildFloorRing(hotspot);
  else buildStandardMarker(hotspot);
}

/** Builds a hotspot and applies what every hotspot shares: where it shows and its opacity. */
export function makeHotspotNode(hotspot: Hotspot): void {
  const nodeCount = hotspotNodes.length;
  const objectCount = hotspotObjects.length;
  buildHotspotNode(hotspot);
  const showIn = showInOf(hotspot);
  const opacity = hotspotOpacity(hotspot.opacity);
  for (const entry of hotspotNodes.slice(nodeCount)) {
    if (showIn === 'browser') entry.node.classList.add('hs-browser-only');
    if (showIn === 'vr') entry.node.classList.add('hs-vr-only');
    if (opacity < 1) entry.node.style.opacity = String(opacity);
  }
  for (const object of hotspotObjects.slice(objectCount)) {
    object.userData.showIn = showIn;
    object.userData.opacityFactor = opacity;
    applyHotspotObjectVisibility(object);
    const material = (object as ThreeNamespace.Mesh).material as ThreeNamespace.Material | undefined;
    if (material && !object.userData.polygon && !object.userData.awaitingTexture && opacity < 1) {
      material.transparent = true;
      material.opacity *= opacity;
    }
  }
}

function isFlatScreenMesh(object: ThreeNamespace.Object3D): boolean {
  return Boolean(object.userData.floorArrow || object.userData.polygon || object.userData.wallVideo);
}

/** Shows or hides a hotspot mesh for the current mode. */
export function applyHotspotObjectVisibility(object: ThreeNamespace.Object3D): void {
  object.visible = meshVisibleIn((object.userData.showIn as ShowInMode) ?? 'all', isVrActive(), isFlatScreenMesh(object));
}

export function applyHotspotObjectsVisibility(): void {
  for (const object of hotspotObjects) applyHotspotObjectVisibility(object);
}

// Wiring and activation ------------------------------------------------------------------------------

let armedHotspotId: string | null = null;

function navigationPreviewWouldShow(hotspot: Hotspot): boolean {
  return hotspot.type === 'navigation' && hotspotPreviewEnabled() && (hotspot as NavigationHotspot).previewOnHover !== false;
}

export function wireHotspotNode(node: HTMLElement, hotspot: Hotspot): void {
  let lastPointerType = 'mouse';
  node.addEventListener('pointerdown', (event) => {
    event.stopPropagation();
    lastPointerType = event.pointerType || 'mouse';
  });
  node.addEventListener('click', (event) => {
    event.stopPropagation();
    event.preventDefault();
    if (lastPointerType === 'touch' && navigationPreviewWouldShow(hotspot) && armedHotspotId !== hotspot.id) {
      showHotspotPreview(hotspot, node);
      armedHotspotId = hotspot.id;
      return;
    }
    hideHotspotPreview();
    activateHotspot(hotspot);
  });
  node.addEventListener('pointerenter', (event) => {
    if (event.pointerType === 'touch') return;
    if (hotspot.type === 'navigation') showHotspotPreview(hotspot, node);
    else if (hotspot.type !== 'text' && !opensLinkDirectly(hotspot) && !(hasHotspotCallout(hotspot) && !landmarkHasContent(hotspot))) {
      showPanel(hotspot);
    }
  });
  node.addEventListener('pointerleave', (event) => {
    if (event.pointerType !== 'touch' && hotspot.type === 'navigation') hideHotspotPreview();
  });
}

/** The one entry for clicks, taps and VR selection. */
export function activateHotspot(hotspot: Hotspot | null | undefined): void {
  if (!hotspot) return;
  if (hasHotspotCallout(hotspot) && !landmarkHasContent(hotspot)) return;
  if (handleQuizHotspotClick(hotspot)) return;
  if (opensLinkDirectly(hotspot) && !isVrActive()) {
    window.open(safeLinkUrl((hotspot as InfoHotspot).linkUrl), '_blank', 'noopener,noreferrer');
    return;
  }
  if (hotspot.type === 'navigation') {
    hideVrWorldPanel();
    hideHotspotPreview();
    void navigateByHotspot(hotspot as NavigationHotspot);
    return;
  }
  if (hotspot.type === 'video' && (hotspot as { onWall?: boolean }).onWall) {
    toggleWallVideo(hotspot);
    return;
  }
  if (isVrActive()) {
    void showVrWorldPanel(hotspot);
    return;
  }
  showPanel(hotspot);
}

// Scene-link previews --------------------------------------------------------------------------------

let previewCard: HTMLElement | null = null;

export function hotspotPreviewEnabled(): boolean {
  return tourProject().viewer?.hotspotPreview !== false;
}

export function showHotspotPreview(hotspot: Hotspot, anchor: HTMLElement): void {
  if (!hotspotPreviewEnabled() || hotspot.type !== 'navigation') return;
  const link = hotspot as NavigationHotspot;
  if (link.previewOnHover === false) return;
  showScenePreview(sceneById(link.targetSceneId), anchor);
}

export function showScenePreview(scene: TourScene | undefined, anchor: HTMLElement | null): void {
  if (!scene || !anchor || isVrActive()) return;
  if (!previewCard) {
    previewCard = createElement('div', 'hotspot-preview');
    previewCard.setAttribute('aria-hidden', 'true');
    previewCard.append(createElement('img'), createElement('span'));
    byId('tour')?.append(previewCard);
  }
  const image = previewCard.querySelector('img')!;
  const name = previewCard.querySelector('span')!;
  const source = getSceneThumbnailSource(scene);
  image.hidden = !source;
  if (source && image.getAttribute('src') !== source) image.setAttribute('src', source);
  name.textContent = scene.name || '';
  const rect = anchor.getBoundingClientRect();
  const label = anchor.querySelector<HTMLElement>('.viewer-hotspot-label');
  const labelVisible = label && getComputedStyle(label).opacity !== '0' && getComputedStyle(label).display !== 'none';
  const top = Math.min(rect.top, labelVisible ? label.getBoundingClientRect().top : rect.top);
  const below = top < 170;
  previewCard.classList.toggle('below', below);
  previewCard.style.top = `${below ? rect.bottom + 12 : top - 10}px`;
  previewCard.style.left = `${clamp(rect.left + rect.width / 2, 110, window.innerWidth - 110)}px`;
  previewCard.classList.add('visible');
}

export function hideHotspotPreview(): void {
  armedHotspotId = null;
  previewCard?.classList.remove('visible');
}

// Scene sounds ---------------------------------------------------------------------------------------

interface SceneSound {
  audio: HTMLAudioElement;
  directional: boolean;
  direction: { x: number; y: number; z: number };
}

export const sceneAudios: SceneSound[] = [];

export function startSceneAudio(scene: TourScene): void {
  stopSceneAudio();
  for (const hotspot of scene.hotspots ?? []) {
    if (hotspot.type !== 'audio' || !hotspot.autoplay) continue;
    const source = sourceForAsset(assetById(hotspot.assetId));
    if (!source) continue;
    const audio = new Audio(source);
    audio.loop = Boolean(hotspot.loop);
    audio.volume = hotspot.directional ? 0.3 : 1;
    audio.play().catch(() => undefined);
    const { yaw, pitch } = positionOf(hotspot);
    sceneAudios.push({ audio, directional: Boolean(hotspot.directional), direction: sphericalPosition(yaw, pitch, 1) });
  }
}

export function stopSceneAudio(): void {
  for (const sound of sceneAudios.splice(0)) {
    sound.audio.pause();
    sound.audio.removeAttribute('src');
    sound.audio.load();
  }
}

/** Per frame: a directional sound is loudest when faced (15 % from behind), eased towards its target. */
export function directionalVolumeStep(volume: number, facing: number): number {
  const f = Math.max(0, facing);
  const target = 0.15 + 0.85 * f * f;
  return clamp(volume + (target - volume) * 0.08, 0, 1);
}

export function updateSceneAudio(): void {
  if (sceneAudios.length === 0) return;
  const d = cameraForward();
  for (const sound of sceneAudios) {
    if (!sound.directional) continue;
    const facing = d.x * sound.direction.x + d.y * sound.direction.y + d.z * sound.direction.z;
    sound.audio.volume = directionalVolumeStep(sound.audio.volume, facing);
  }
}

function cameraForward(): { x: number; y: number; z: number } {
  const camera = core.camera;
  if (!camera || !core.THREE) return { x: 0, y: 0, z: -1 };
  const v = camera.getWorldDirection(scratchVector());
  return { x: v.x, y: v.y, z: v.z };
}

let vectorScratch: ThreeNamespace.Vector3 | null = null;
function scratchVector(): ThreeNamespace.Vector3 {
  vectorScratch ??= new core.THREE!.Vector3();
  return vectorScratch;
}

// Layout and entrance --------------------------------------------------------------------------------

export function revealHotspotNode(node: HTMLElement, entrance: 'pop' | 'fade', delayMs: number): void {
  node.classList.remove('hs-await', 'hs-reveal-pop', 'hs-reveal-fade');
  void node.offsetWidth; // restart the animation
  node.style.setProperty('--reveal-delay', `${delayMs}ms`);
  node.classList.add(entrance === 'fade' ? 'hs-reveal-fade' : 'hs-reveal-pop');
}

/** Per frame after drawing: positions the page nodes and runs their entrance. */
export function layoutHotspots(): void {
  const camera = core.camera;
  if (!camera || !core.THREE || hotspotNodes.length === 0) return;
  const stage = byId('stage');
  const width = stage?.clientWidth ?? window.innerWidth;
  const height = stage?.clientHeight ?? window.innerHeight;
  const entrance = entranceMode(tourProject().viewer?.hotspotEntrance, runtimeFlags.prefersReducedMotion);
  const covered = isWelcomeOpen();
  const v = scratchVector();
  let revealedThisFrame = 0;
  for (const entry of hotspotNodes) {
    v.set(entry.world.x, entry.world.y, entry.world.z).project(camera);
    const shown = v.z > -1 && v.z < 1;
    if (shown !== entry.displayed) {
      entry.node.style.display = shown ? '' : 'none';
      entry.displayed = shown;
    }
    if (shown) {
      // Written only when they change, so a still view costs no style work.
      const left = `${(((v.x + 1) / 2) * width).toFixed(2)}px`;
      const top = `${(((1 - v.y) / 2) * height).toFixed(2)}px`;
      if (left !== entry.left) entry.node.style.left = entry.left = left;
      if (top !== entry.top) entry.node.style.top = entry.top = top;
    }
    if (entrance === 'off' || entry.noEntrance) continue;
    const action = entranceAction(entry.revealed, v, shown, covered);
    if (action === 'reveal') {
      entry.revealed = true;
      revealHotspotNode(entry.node, entrance, revealDelayMs(revealedThisFrame++));
    } else if (action === 'await') {
      entry.revealed = false;
      entry.node.classList.remove('hs-reveal-pop', 'hs-reveal-fade');
      entry.node.classList.add('hs-await');
    } else if (!entry.revealed && !entry.node.classList.contains('hs-await')) {
      entry.node.classList.add('hs-await');
    }
  }
}

// Clearing -------------------------------------------------------------------------------------------

export function clearHotspots(): void {
  hideHotspotPreview();
  stopSceneAudio();
  hideVrHoverLabel();
  hideVrWorldPanel();
  for (const entry of hotspotNodes.splice(0)) entry.node.remove();
  setHoveredPolygon(null);
  for (const object of hotspotObjects.splice(0)) {
    core.scene?.remove(object);
    disposeHotspotObject(object);
  }
}
