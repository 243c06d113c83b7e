// The hotspot layer: builds a scene's hotspots when its picture is on screen (page nodes and their 3D
// counterparts, by each kind's handler), glues the nodes to their directions every frame, plays scene
// sounds, and offers `activateHotspot`, the one entry for clicks, taps and VR selection.

import { hasHotspotCallout, landmarkHasContent, type Hotspot, type TextHotspot } from '../../../document/index.ts';
import { styleMarkerNode, styleWallTextNode } from '../../present/index.ts';
import type { PlayerCore } from '../core/index.ts';
import { byId } from '../core/dom.ts';
import { runEach } from '../core/steps.ts';
import { markerIconBodies } from '../core/embedded.ts';
import { assetById, sceneById, sourceForAsset } from '../core/lookups.ts';
import { stageSize, type ThreeNamespace } from '../core/three.ts';
import { handlerFor, type HotspotActions, type HotspotForm } from './handlers.ts';
import { buildMarkerMesh, buildWallTextMesh, disposeHotspotObject, type MarkerArt } from './meshes.ts';
import { layoutNodes, outOfClearView, pinNode, type HotspotNodeEntry } from './nodes.ts';
import { createLinkPreviewCard } from './preview.ts';
import { createShapes } from './shapes/index.ts';
import type { Direction } from '../../present/shapeGeometry.ts';
import { createSceneSounds } from './sounds.ts';
import { entranceMode, hotspotOpacity, meshVisibleIn, showInOf, type ShowInMode } from './style.ts';

export { linkedSceneIds, modelAssetIds } from './handlers.ts';

function positionOf(hotspot: Hotspot): { yaw: number; pitch: number } {
  const yaw = Number(hotspot.position?.yaw);
  const pitch = Number(hotspot.position?.pitch);
  return { yaw: Number.isFinite(yaw) ? yaw : 0, pitch: Number.isFinite(pitch) ? pitch : 0 };
}

function baseNode(hotspot: Hotspot): HTMLButtonElement {
  const node = document.createElement('button');
  node.type = 'button';
  const { yaw, pitch } = positionOf(hotspot);
  node.dataset.hotspotId = hotspot.id;
  node.dataset.yaw = String(yaw);
  node.dataset.pitch = String(pitch);
  return node;
}

function isFlatScreenMesh(object: ThreeNamespace.Object3D): boolean {
  return Boolean(object.userData.floorArrow || object.userData.polygon || object.userData.wallVideo);
}

export function installHotspots(core: PlayerCore): void {
  const { events, modes, services, three, config } = core;
  const nodes: HotspotNodeEntry[] = [];
  const objects: ThreeNamespace.Object3D[] = [];
  const sounds = createSceneSounds();
  const previewCard = createLinkPreviewCard();
  const art: MarkerArt = {
    iconBodies: markerIconBodies(),
    pictureSource: (hotspot) => sourceForAsset(assetById(hotspot.iconAssetId)) ?? '',
  };
  const showPanel = services.need('showPanel');
  const openScene = services.need('openScene');
  const showVrPanel = services.need('showVrPanel');
  let armedHotspotId: string | null = null;
  /** The hotspot whose panel this layer opened last. */
  let panelHotspotId: string | null = null;
  /** The hotspot whose panel just closed: resting on it opens nothing until the pointer has left it. */
  let heldHotspotId: string | null = null;
  let scratch: ThreeNamespace.Vector3 | null = null;

  const linkPreviewsEnabled = () => config.settings.hotspotPreview !== false;
  const hideLinkPreview = () => {
    armedHotspotId = null;
    previewCard.hide();
  };
  const actions: HotspotActions = {
    showPanel(hotspot) {
      panelHotspotId = hotspot.id;
      const node = nodes.find((entry) => entry.node.dataset.hotspotId === hotspot.id && entry.displayed)?.node;
      showPanel(hotspot, node?.getBoundingClientRect() ?? null);
    },
    openLink: (url) => void window.open(url, '_blank', 'noopener,noreferrer'),
    followLink: (hotspot) => void openScene(hotspot.targetSceneId, { arrivalView: hotspot.targetView ?? null, link: hotspot }),
    showLinkPreview(hotspot, anchor) {
      const scene = sceneById(hotspot.targetSceneId);
      if (!linkPreviewsEnabled() || hotspot.previewOnHover === false || !scene || modes.is('vr')) return;
      previewCard.show(scene, anchor);
    },
    hideLinkPreview,
    linkPreviewsEnabled,
    showVrPanel: (hotspot) => showVrPanel(hotspot),
    toggleWallVideo: (hotspot) => shapes.toggleWallVideo(objects, hotspot),
  };

  function activateHotspot(hotspot: Hotspot | null | undefined): void {
    if (!hotspot) return;
    if (hasHotspotCallout(hotspot) && !landmarkHasContent(hotspot)) return;
    if (services.get('answerQuiz')?.(hotspot)) return;
    const handler = handlerFor(hotspot);
    if (modes.is('vr')) handler.activateInVr(hotspot, actions);
    else handler.activate(hotspot, actions);
    events.emit('hotspotActivated', { hotspot });
  }

  function wireNode(node: HTMLElement, hotspot: Hotspot): void {
    const handler = handlerFor(hotspot);
    let lastPointerType = 'mouse';
    node.addEventListener('pointerdown', (event) => {
      event.stopPropagation();
      lastPointerType = event.pointerType || 'mouse';
    });
    node.addEventListener('click', (event) => {
      event.stopPropagation();
      event.preventDefault();
      if (lastPointerType === 'touch' && handler.pointsOnFirstTap(hotspot, actions) && armedHotspotId !== hotspot.id) {
        handler.hover(hotspot, node, actions);
        armedHotspotId = hotspot.id;
        return;
      }
      hideLinkPreview();
      activateHotspot(hotspot);
    });
    // Pointing starts with a movement of the pointer over the node, not with an enter alone: the browser
    // also sends one when the layout changes under a resting pointer (a panel closing over a marker).
    let pointing = false;
    node.addEventListener('pointermove', (event) => {
      if (event.pointerType === 'touch' || pointing || heldHotspotId === hotspot.id) return;
      pointing = true;
      handler.hover(hotspot, node, actions);
    });
    node.addEventListener('pointerleave', (event) => {
      if (heldHotspotId === hotspot.id) heldHotspotId = null;
      if (event.pointerType === 'touch' || !pointing) return;
      pointing = false;
      handler.leave(hotspot, actions);
    });
  }

  function addObject(object: ThreeNamespace.Object3D | null): void {
    if (!object) return;
    objects.push(object);
    three.scene?.add(object);
  }

  function pin(node: HTMLElement, hotspot: Hotspot, direction: Direction = positionOf(hotspot), noEntrance = false): void {
    wireNode(node, hotspot);
    nodes.push(pinNode(node, direction.yaw, direction.pitch, noEntrance));
  }

  const shapes = createShapes({
    three,
    modes,
    art,
    actions,
    reducedMotion: config.prefersReducedMotion,
    node: baseNode,
    pin,
    addObject,
    mediaSource: (hotspot) => sourceForAsset(assetById((hotspot as { assetId?: string }).assetId)) ?? '',
  });

  const buildMarker = (hotspot: Hotspot) => {
    const node = baseNode(hotspot);
    styleMarkerNode(node, hotspot, art.iconBodies, art.pictureSource(hotspot));
    pin(node, hotspot);
    if (three.THREE) addObject(buildMarkerMesh(three.THREE, hotspot, art));
  };
  const buildWallText = (hotspot: Hotspot) => {
    const node = baseNode(hotspot);
    styleWallTextNode(node, hotspot as TextHotspot);
    pin(node, hotspot);
    if (three.THREE) addObject(buildWallTextMesh(three.THREE, hotspot as TextHotspot));
  };
  const FORM_BUILDERS: Record<HotspotForm, (hotspot: Hotspot) => void> = {
    marker: buildMarker,
    wallText: buildWallText,
    ...shapes.builders,
  };

  function applyObjectVisibility(object: ThreeNamespace.Object3D): void {
    object.visible = meshVisibleIn((object.userData.showIn as ShowInMode) ?? 'all', modes.is('vr'), isFlatScreenMesh(object));
  }

  /** Builds a hotspot and applies what every hotspot shares: where it shows and its opacity. */
  function build(hotspot: Hotspot): void {
    const nodeCount = nodes.length;
    const objectCount = objects.length;
    FORM_BUILDERS[handlerFor(hotspot).form(hotspot)](hotspot);
    const showIn = showInOf(hotspot);
    const opacity = hotspotOpacity(hotspot.opacity);
    for (const entry of nodes.slice(nodeCount)) {
      if (showIn === 'browser') entry.node.classList.add('hs-browser-only');
      if (showIn === 'vr') entry.node.classList.add('hs-vr-only');
      // The entrance animations end on this property, so they keep the marker's own opacity.
      if (opacity < 1) {
        entry.node.style.opacity = String(opacity);
        entry.node.style.setProperty('--hotspot-opacity', String(opacity));
      }
    }
    for (const object of objects.slice(objectCount)) {
      object.userData.showIn = showIn;
      object.userData.opacityFactor = opacity;
      applyObjectVisibility(object);
      const material = (object as ThreeNamespace.Mesh).material as ThreeNamespace.Material | undefined;
      if (material && !object.userData.polygon && !object.userData.awaitingTexture && opacity < 1) {
        material.transparent = true;
        material.opacity *= opacity;
      }
    }
  }

  /** Removes the open scene's hotspots; every step runs even when one before it fails. */
  function clear(): void {
    runEach([
      () => shapes.setPointed(null),
      hideLinkPreview,
      () => sounds.stop(),
      ...nodes.splice(0).map((entry) => () => entry.node.remove()),
      ...objects.splice(0).map((object) => () => {
        three.scene?.remove(object);
        disposeHotspotObject(object);
      }),
    ]);
  }

  services.provide('activateHotspot', activateHotspot);
  services.provide('pauseSceneSound', sounds.pause);
  services.provide('showScenePreview', (sceneId, anchor) => {
    const scene = sceneById(sceneId);
    if (scene && !modes.is('vr')) previewCard.show(scene, anchor);
  });
  services.provide('hideScenePreview', hideLinkPreview);
  services.provide('hotspotObjects', () => objects);
  events.on('sceneWillOpen', clear);
  events.on('sceneOpened', ({ scene }) => {
    for (const hotspot of scene.hotspots ?? []) build(hotspot);
    sounds.start(scene.hotspots ?? []);
  });
  modes.watch('vr', () => objects.forEach(applyObjectVisibility));
  modes.watch('panelOpen', (open) => {
    if (open) return;
    heldHotspotId = panelHotspotId;
    panelHotspotId = null;
  });
  // A held marker is free again once the pointer moves anywhere else.
  window.addEventListener('pointermove', (event) => {
    if (heldHotspotId === null) return;
    const over = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-hotspot-id]') : null;
    if (over?.dataset.hotspotId !== heldHotspotId) heldHotspotId = null;
  }, true);

  // On flat screens the pointer finds highlights and wall videos by a ray through the stage.
  const stage = byId('stage');
  stage?.addEventListener('pointermove', (event) => {
    if (modes.is('vr') || modes.is('dragging') || event.pointerType === 'touch') return;
    const rect = stage.getBoundingClientRect();
    shapes.setPointed(shapes.raycastAt(objects, event.clientX - rect.left, event.clientY - rect.top, rect.width, rect.height));
  });
  stage?.addEventListener('pointerleave', () => shapes.setPointed(null));
  // A marker the keyboard reaches near the edge or under other interface (an open scene menu) is turned
  // into the middle of the view.
  byId('overlay')?.addEventListener('focusin', (event) => {
    const entry = nodes.find((candidate) => candidate.node === event.target);
    if (!entry || !stage || !entry.node.matches(':focus-visible')) return;
    if (outOfClearView(entry.node, stage.getBoundingClientRect())) core.view.set(entry.direction);
  });
  events.on('stageClick', ({ x, y, width, height }) => {
    if (modes.is('vr')) return;
    const hit = shapes.raycastAt(objects, x, y, width, height);
    if (hit) activateHotspot(hit.userData.hotspot as Hotspot);
  });
  core.frame.add('fade', () => shapes.update(objects, performance.now()));

  core.frame.add('sound', () => {
    const camera = three.camera;
    if (!sounds.playing || !camera || !three.THREE) return;
    scratch ??= new three.THREE.Vector3();
    sounds.follow(camera.getWorldDirection(scratch));
  });
  core.frame.add('layout', () => {
    const camera = three.camera;
    if (!camera || !three.THREE || nodes.length === 0) return;
    scratch ??= new three.THREE.Vector3();
    layoutNodes(nodes, {
      camera,
      scratch,
      ...stageSize(),
      entrance: entranceMode(config.settings.hotspotEntrance, config.prefersReducedMotion),
      covered: modes.is('welcome') || modes.is('intro'),
    });
  });
}
