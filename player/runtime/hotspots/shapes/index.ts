// The special hotspot shapes in the hotspot layer: their builders (page node and 3D drawing), the
// per-frame flow of floor arrows and glow of highlights, and the pointer's ray test that finds
// highlights and wall videos on flat screens.

import { hotspotIconName, type Hotspot } from '../../../../document/index.ts';
import { iconSvg, markerIconImageUrl } from '../../../present/index.ts';
import type { PlayerModes } from '../../core/modes.ts';
import type { ThreeNamespace, ThreeObjects } from '../../core/three.ts';
import type { HotspotActions, HotspotForm } from '../handlers.ts';
import type { MarkerArt } from '../meshes.ts';
import { floorPointFor, type Direction } from '../../../present/shapeGeometry.ts';
import {
  buildFloorArrow,
  buildFloorRing,
  buildHighlight,
  buildLandmark,
  buildStandingArrow,
  buildWallVideo,
  createChevronArt,
  playWallVideo,
  type PolygonState,
} from './meshes.ts';
import {
  styleFloorArrowNode,
  styleFloorRingNode,
  styleHighlightLabel,
  styleLandmarkNode,
  styleStandingArrowNode,
  styleWallVideoNode,
} from '../../../present/shapeNodes.ts';
import { floorChevronFlow, floorChevronPhase } from '../../../present/chevrons.ts';
import { loadImage } from '../../core/dom.ts';

type Object3D = ThreeNamespace.Object3D;
type Mesh = ThreeNamespace.Mesh<ThreeNamespace.BufferGeometry, ThreeNamespace.MeshBasicMaterial>;

export interface ShapeContext {
  three: Readonly<ThreeObjects>;
  modes: PlayerModes;
  art: MarkerArt;
  actions: HotspotActions;
  reducedMotion: boolean;
  /** A new page node for a hotspot. */
  node(hotspot: Hotspot): HTMLElement;
  /** Wires a node to its hotspot and pins it to a direction (the hotspot's own by default). */
  pin(node: HTMLElement, hotspot: Hotspot, direction?: Direction, noEntrance?: boolean): void;
  addObject(object: Object3D | null): void;
  /** The media address of a hotspot's asset ('' without one). */
  mediaSource(hotspot: Hotspot): string;
}

export type ShapeForm = Exclude<HotspotForm, 'marker' | 'wallText'>;


export function createShapes(context: ShapeContext) {
  const { three, modes, art, actions } = context;
  const chevronArt = createChevronArt();
  let hoveredPolygon: Mesh | null = null;
  let ndc: ThreeNamespace.Vector2 | null = null;

  const builders: Record<ShapeForm, (hotspot: Hotspot) => void> = {
    floorRing(hotspot) {
      const node = context.node(hotspot);
      styleFloorRingNode(node, hotspot);
      context.pin(node, hotspot);
      if (three.THREE) context.addObject(buildFloorRing(three.THREE, hotspot));
    },
    floorArrow(hotspot) {
      const node = context.node(hotspot);
      styleFloorArrowNode(node, hotspot);
      const floor = floorPointFor(hotspot.position);
      context.pin(node, hotspot, { yaw: floor.yaw, pitch: floor.pitch });
      if (!three.THREE) return;
      const arrow = buildFloorArrow(three.THREE, hotspot, chevronArt);
      const plate = arrow.userData.pickMesh as Object3D;
      const hover = (on: boolean) => {
        arrow.userData.hovered = on;
        plate.scale.setScalar(on ? 1.12 : 1);
      };
      node.addEventListener('pointerenter', () => hover(true));
      node.addEventListener('pointerleave', () => hover(false));
      context.addObject(arrow);
    },
    standingArrow(hotspot) {
      const node = context.node(hotspot);
      styleStandingArrowNode(node, hotspot);
      context.pin(node, hotspot);
      if (three.THREE) context.addObject(buildStandingArrow(three.THREE, hotspot, chevronArt));
    },
    landmark(hotspot) {
      const node = context.node(hotspot);
      const picture = art.pictureSource(hotspot);
      styleLandmarkNode(node, hotspot, iconSvg(art.iconBodies, hotspotIconName(hotspot)), picture);
      context.pin(node, hotspot);
      if (!three.THREE) return;
      const iconUrl = (ink: string) => markerIconImageUrl(art.iconBodies, hotspotIconName(hotspot)).replace(encodeURIComponent('#ffffff'), encodeURIComponent(ink));
      context.addObject(buildLandmark(three.THREE, hotspot, { picture: loadImage(picture), icon: (ink) => loadImage(iconUrl(ink)) }));
    },
    highlight(hotspot) {
      const node = context.node(hotspot);
      styleHighlightLabel(node, hotspot);
      context.pin(node, hotspot, undefined, true);
      if (!three.THREE) return;
      const fill = buildHighlight(three.THREE, hotspot);
      (fill.userData.polygon as PolygonState).node = node;
      node.addEventListener('pointerenter', () => setPointed(fill));
      node.addEventListener('pointerleave', () => setPointed(null));
      context.addObject(fill);
    },
    wallVideo(hotspot) {
      const source = context.mediaSource(hotspot);
      if (!source) return;
      const node = context.node(hotspot);
      styleWallVideoNode(node, hotspot);
      context.pin(node, hotspot, undefined, true);
      if (three.THREE) context.addObject(buildWallVideo(three.THREE, hotspot, source));
    },
  };

  /** The pointer is over a highlight, a wall video or neither: the highlight's glow and link preview,
   *  and the pointer cursor for both. */
  function setPointed(mesh: Mesh | null): void {
    setHoveredPolygon(mesh?.userData.polygon ? mesh : null);
    document.getElementById('stage')?.classList.toggle('over-highlight', Boolean(mesh));
  }

  function setHoveredPolygon(mesh: Mesh | null): void {
    if (mesh === hoveredPolygon) return;
    if (hoveredPolygon) (hoveredPolygon.userData.polygon as PolygonState).hovered = false;
    hoveredPolygon = mesh;
    const state = mesh?.userData.polygon as PolygonState | undefined;
    if (state) state.hovered = true;
    const hotspot = mesh?.userData.hotspot as Hotspot | undefined;
    if (hotspot?.type === 'navigation' && state?.node) actions.showLinkPreview(hotspot, state.node);
    else actions.hideLinkPreview();
  }

  /** The nearest highlight fill or wall video under a stage point (not those shown only in VR). */
  function raycastAt(objects: readonly Object3D[], x: number, y: number, width: number, height: number): Mesh | null {
    const { raycaster, camera, THREE } = three;
    if (!raycaster || !camera || !THREE) return null;
    ndc ??= new THREE.Vector2();
    raycaster.setFromCamera(ndc.set((x / Math.max(1, width)) * 2 - 1, -(y / Math.max(1, height)) * 2 + 1), camera);
    const targets = objects.filter((object) => (object.userData.polygon || object.userData.wallVideo) && object.userData.showIn !== 'vr' && object.visible);
    const hit = raycaster.intersectObjects(targets, false)[0];
    return (hit?.object as Mesh | undefined) ?? null;
  }

  /** Every frame: the floor arrows' flowing chevrons and the highlights' glow. */
  function update(objects: readonly Object3D[], now: number): void {
    for (const object of objects) {
      if (object.userData.floorArrow) updateFloorArrow(object, now);
      else if (object.userData.polygon) updatePolygon(object as Mesh, now);
    }
  }

  function updateFloorArrow(arrow: Object3D, now: number): void {
    const data = arrow.userData;
    const hotspot = data.hotspot as Hotspot;
    const lit = data.hovered || context.reducedMotion || (data.easedHoverScale ?? 1) > 1.01;
    for (const chevron of data.chevrons as Array<{ mesh: Mesh; index: number; base: number }>) {
      if (lit) {
        chevron.mesh.material.opacity = 1;
        chevron.mesh.position.y = chevron.base;
        continue;
      }
      const flow = floorChevronFlow(floorChevronPhase(now, chevron.index), Boolean(hotspot.pulse));
      chevron.mesh.material.opacity = flow.opacity;
      chevron.mesh.position.y = chevron.base + flow.shift * data.arrowSize;
    }
  }

  function updatePolygon(fill: Mesh, now: number): void {
    const state = fill.userData.polygon as PolygonState;
    const hotspot = fill.userData.hotspot as Hotspot & { polygonHighlight?: string };
    // A scale above 1.01 was set by VR pointing this frame.
    const pointedInVr = fill.scale.x > 1.01;
    if (pointedInVr) fill.scale.setScalar(1);
    const hovered = state.hovered || pointedInVr;
    const hiddenUntilHover = hotspot.polygonHighlight === 'hover';
    const breathing = hotspot.pulse && !context.reducedMotion ? 0.5 + 0.5 * Math.sin(now / 420) : 0;
    state.glow += ((hovered ? 1 : 0) - state.glow) * 0.22;
    const restFill = hiddenUntilHover ? 0.04 * breathing : 0.13 + 0.12 * breathing;
    const restLine = hiddenUntilHover ? 0.12 * breathing : 0.7 + 0.2 * breathing;
    const restShadow = hiddenUntilHover ? 0.05 * breathing : 0.2;
    fill.material.opacity = restFill + (0.34 - restFill) * state.glow;
    state.outline.material.opacity = restLine + (1 - restLine) * state.glow;
    state.shadow.material.opacity = restShadow + (0.28 - restShadow) * state.glow;
    state.node?.classList.toggle('hovered', hovered);
  }

  function toggleWallVideo(objects: readonly Object3D[], hotspot: Hotspot): void {
    const video = objects.find((object) => object.userData.hotspot === hotspot)?.userData.wallVideo as HTMLVideoElement | undefined;
    if (!video) return;
    if (video.paused) playWallVideo(video, Boolean((hotspot as { muted?: boolean }).muted));
    else video.pause();
  }

  return { builders, update, raycastAt, setPointed, toggleWallVideo, inVr: () => modes.is('vr') };
}
