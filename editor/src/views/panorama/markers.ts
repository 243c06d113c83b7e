// The hotspot markers of the panorama view: the player's page markers (same classes, same stylesheet),
// standing at radius 4.5 so they keep their size in the scene and grow or shrink with the view. A
// pixel of a marker measures 0.02 scene units. Standard markers face the camera: they are flat page
// nodes placed and scaled by projection (cheap to draw, also by the hundred); wall text faces the centre
// turned by its tilt, and floor rings and floor arrows lie on the pictured floor, placed with a 3D
// transform; landmarks and standing arrows keep their pixel size on their point. Highlights are drawn
// by the highlight layer.

import * as THREE from 'three';
import { CSS3DObject } from 'three/examples/jsm/renderers/CSS3DRenderer.js';
import {
  assetLoadableUrl,
  hasHotspotCallout,
  hotspotIconName,
  hasHotspotPolygon,
  hotspotTypeLabel,
  sphericalPosition,
  type Hotspot,
  type TextHotspot,
  type TourAsset,
  type ViewDirection,
} from '../../model.ts';
import {
  iconSvg,
  styleFloorArrowNode,
  styleFloorRingNode,
  styleLandmarkNode,
  styleMarkerNode,
  styleStandingArrowNode,
  styleWallTextNode,
  type IconBodies,
} from '../../../../player/present/index.ts';
import { floorPointFor, ROOM_DEPTH } from '../../../../player/present/shapeGeometry.ts';
import { addFloorChevrons } from './floorArrow.ts';
import { sameApartFromPosition } from '../hotspotLook.ts';
import { PinnedNodes } from './pinned.ts';

export const MARKER_RADIUS = 4.5;
const PIXEL_SIZE = 0.02;

/** What a marker reports to the view: a press and a click, with the hotspot as it was drawn. */
export interface MarkerInput {
  onPointerDown(hotspot: Hotspot, event: PointerEvent): void;
  onClick(hotspot: Hotspot, event: MouseEvent): void;
  /** The context menu asked for on a marker (right button, or the menu key while it has focus). */
  onContextMenu(hotspot: Hotspot, event: MouseEvent): void;
}

/** The accessible name of a hotspot's marker, by the form it is drawn in. */
export function markerAccessibleLabel(hotspot: Hotspot): string {
  const label = hotspot.label ?? '';
  if (hotspot.type === 'text') return `Text: ${(hotspot as TextHotspot).text || label}`;
  if (hasHotspotCallout(hotspot)) return `Landmark: ${label}`;
  if (hotspot.type === 'navigation') {
    if (hotspot.navigationStyle === 'move') return `Move to: ${label}`;
    if (hotspot.navigationStyle === 'arrow' || hotspot.navigationStyle === 'pointer') return `Go to: ${label}`;
  }
  return `${hotspotTypeLabel(hotspot)}: ${label}`;
}

/** How a hotspot is drawn in the view, as visitors see it (highlights aside). */
export type MarkerForm = 'marker' | 'wallText' | 'landmark' | 'floorRing' | 'floorArrow' | 'standingArrow';

const NAVIGATION_FORMS: Partial<Record<string, MarkerForm>> = { move: 'floorRing', arrow: 'floorArrow', pointer: 'standingArrow' };

export function markerForm(hotspot: Hotspot): MarkerForm {
  if (hotspot.type === 'text') return 'wallText';
  if (hasHotspotCallout(hotspot)) return 'landmark';
  if (hotspot.type === 'navigation') return NAVIGATION_FORMS[hotspot.navigationStyle ?? ''] ?? 'marker';
  return 'marker';
}

/** Forms lying on the pictured floor: a 3D placement at the floor point's direction, flat. */
const FLOOR_FORMS: ReadonlySet<MarkerForm> = new Set(['floorRing', 'floorArrow']);
/** Forms of a fixed pixel size, centred on their projected point. */
const FIXED_FORMS: ReadonlySet<MarkerForm> = new Set(['landmark', 'standingArrow']);

/**
 * Scene units one pixel of a floor shape measures at radius 4.5, so it looks as big as the player's
 * drawing at the floor point (a ring's diameter is 0.0084 units per pixel of its size, an arrow's
 * plate 0.95 k wide for 47.5 k pixels).
 */
const FLOOR_UNITS_PER_PIXEL: Record<'floorRing' | 'floorArrow', number> = { floorRing: 0.0084, floorArrow: 0.02 };

export function positionOf(hotspot: Hotspot): ViewDirection {
  const yaw = Number(hotspot.position?.yaw);
  const pitch = Number(hotspot.position?.pitch);
  return { yaw: Number.isFinite(yaw) ? yaw : 0, pitch: Number.isFinite(pitch) ? pitch : 0 };
}

interface Marker {
  hotspot: Hotspot;
  form: MarkerForm;
  /** The marker picture it was drawn with, so a new picture redraws it. */
  picture: string;
  /** Wall text and floor shapes: their placement in 3D. */
  object: CSS3DObject | null;
  node: HTMLButtonElement;
}

export class MarkerLayer {
  private readonly group = new THREE.Group();
  private readonly markers = new Map<string, Marker>();
  private readonly flat: PinnedNodes;
  private readonly fixed: PinnedNodes;
  private selectedId: string | null = null;

  constructor(
    world: THREE.Scene,
    flatLayer: HTMLElement,
    private readonly bodies: IconBodies,
    private readonly input: MarkerInput,
  ) {
    world.add(this.group);
    this.flat = new PinnedNodes(flatLayer, MARKER_RADIUS, PIXEL_SIZE);
    this.fixed = new PinnedNodes(flatLayer, MARKER_RADIUS);
  }

  /** Places the flat markers on the frame being drawn. */
  layout(camera: THREE.PerspectiveCamera, width: number, height: number): void {
    this.flat.layout(camera, width, height);
    this.fixed.layout(camera, width, height);
  }

  /**
   * Shows the hotspots that are page markers. Markers are kept per hotspot id: an unchanged hotspot
   * costs nothing, a moved one is only moved, any other change redraws that one marker.
   */
  show(hotspots: readonly Hotspot[], assets: readonly TourAsset[], selectedId: string | null): void {
    const seen = new Set<string>();
    for (const hotspot of hotspots) {
      if (hotspot.type !== 'text' && hasHotspotPolygon(hotspot)) continue;
      seen.add(hotspot.id);
      const picture = hotspot.iconAssetId ? (assetLoadableUrl(assets.find((a) => a.id === hotspot.iconAssetId)) ?? '') : '';
      const marker = this.markers.get(hotspot.id);
      if (marker && marker.hotspot === hotspot && marker.picture === picture) continue;
      if (marker && marker.picture === picture && sameApartFromPosition(marker.hotspot, hotspot)) {
        marker.hotspot = hotspot;
        this.place(marker, hotspot);
        continue;
      }
      if (marker) this.remove(marker);
      this.markers.set(hotspot.id, this.create(hotspot, picture));
    }
    for (const marker of [...this.markers.values()]) if (!seen.has(marker.hotspot.id)) this.remove(marker);
    this.select(selectedId);
  }

  /** Marks the selected hotspot's marker with the class `selected`. */
  select(selectedId: string | null): void {
    if (selectedId === this.selectedId && (!selectedId || this.markers.get(selectedId)?.node.classList.contains('selected'))) return;
    this.markers.get(this.selectedId ?? '')?.node.classList.remove('selected');
    this.markers.get(selectedId ?? '')?.node.classList.add('selected');
    this.selectedId = selectedId;
  }

  /** Puts a marker at a direction at once (while it is dragged), ahead of the edited document. */
  moveTo(hotspotId: string, position: ViewDirection): void {
    const marker = this.markers.get(hotspotId);
    if (marker) this.place(marker, { ...marker.hotspot, position });
  }

  /** The page node of a hotspot's marker, if it has one. */
  nodeOf(hotspotId: string): HTMLElement | undefined {
    return this.markers.get(hotspotId)?.node;
  }

  private create(hotspot: Hotspot, picture: string): Marker {
    const form = markerForm(hotspot);
    const node = document.createElement('button');
    node.type = 'button';
    node.dataset.hotspotId = hotspot.id;
    this.style(node, form, hotspot, picture);
    node.setAttribute('aria-label', markerAccessibleLabel(hotspot));
    if (hotspot.locked) node.classList.add('locked');
    // The press and click belong to the marker: the panorama behind never sees them.
    node.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.stopPropagation();
      const marker = this.markers.get(hotspot.id);
      if (marker) this.input.onPointerDown(marker.hotspot, event);
    });
    node.addEventListener('click', (event) => {
      event.stopPropagation();
      event.preventDefault();
      const marker = this.markers.get(hotspot.id);
      if (marker) this.input.onClick(marker.hotspot, event);
    });
    node.addEventListener('contextmenu', (event) => {
      event.stopPropagation();
      event.preventDefault();
      const marker = this.markers.get(hotspot.id);
      if (marker) this.input.onContextMenu(marker.hotspot, event);
    });
    // The anchor has no size: the node (translated by half its size) centres on the anchor's point.
    const anchor = document.createElement('div');
    anchor.className = 'pano-marker-anchor';
    anchor.append(node);
    let object: CSS3DObject | null = null;
    if (form === 'wallText' || FLOOR_FORMS.has(form)) {
      object = new CSS3DObject(anchor);
      object.scale.setScalar(PIXEL_SIZE);
      this.group.add(object);
    }
    const marker = { hotspot, form, picture, object, node };
    this.place(marker, hotspot);
    return marker;
  }

  /** Dresses the node in the player's look for its form. */
  private style(node: HTMLButtonElement, form: MarkerForm, hotspot: Hotspot, picture: string): void {
    switch (form) {
      case 'wallText':
        return styleWallTextNode(node, hotspot as TextHotspot);
      case 'landmark':
        return styleLandmarkNode(node, hotspot, iconSvg(this.bodies, hotspotIconName(hotspot)), picture);
      case 'floorRing':
        return styleFloorRingNode(node, hotspot);
      case 'floorArrow':
        styleFloorArrowNode(node, hotspot);
        return addFloorChevrons(node, hotspot);
      case 'standingArrow':
        return styleStandingArrowNode(node, hotspot);
      case 'marker':
        return styleMarkerNode(node, hotspot, this.bodies, picture);
    }
  }

  private place(marker: Marker, hotspot: Hotspot): void {
    const { yaw, pitch } = positionOf(hotspot);
    // The direction it stands at, as the player's nodes carry it.
    Object.assign(marker.node.dataset, { yaw: String(yaw), pitch: String(pitch) });
    const object = marker.object;
    if (!object) {
      const pins = FIXED_FORMS.has(marker.form) ? this.fixed : this.flat;
      pins.pin(hotspot.id, marker.node.parentElement!, { yaw, pitch });
      return;
    }
    if (marker.form === 'floorRing' || marker.form === 'floorArrow') {
      placeOnFloor(object, marker.form, { yaw, pitch }, Number((hotspot as { arrowDirection?: unknown }).arrowDirection) || 0);
      return;
    }
    const p = sphericalPosition(yaw, pitch, MARKER_RADIUS);
    object.position.set(p.x, p.y, p.z);
    object.rotation.set(0, 0, 0);
    object.lookAt(0, 0, 0);
    const tilt = (hotspot as TextHotspot).tilt;
    if (typeof tilt === 'number' && Number.isFinite(tilt)) object.rotateY((-tilt * Math.PI) / 180);
  }

  private remove(marker: Marker): void {
    if (marker.object) {
      this.group.remove(marker.object);
      marker.object.element.remove();
    }
    else (FIXED_FORMS.has(marker.form) ? this.fixed : this.flat).unpin(marker.hotspot.id);
    this.markers.delete(marker.hotspot.id);
    if (this.selectedId === marker.hotspot.id) this.selectedId = null;
  }

  dispose(): void {
    for (const marker of [...this.markers.values()]) this.remove(marker);
    this.flat.dispose();
    this.fixed.dispose();
    this.group.removeFromParent();
  }
}

/**
 * Lays a floor shape flat where the player draws it: toward the floor point of its direction (seen at
 * radius 4.5 instead of room depth, and scaled to match), its top pointing away from the viewer and
 * turned clockwise, seen from above, by the arrow direction.
 */
function placeOnFloor(object: CSS3DObject, form: 'floorRing' | 'floorArrow', position: ViewDirection, arrowDirection: number): void {
  const floor = floorPointFor(position);
  const toRadius = MARKER_RADIUS / ROOM_DEPTH;
  object.position.set(floor.point.x * toRadius, floor.point.y * toRadius, floor.point.z * toRadius);
  object.rotation.set(-Math.PI / 2, Math.atan2(-floor.point.x, -floor.point.z) - (arrowDirection * Math.PI) / 180, 0, 'YXZ');
  object.scale.setScalar(FLOOR_UNITS_PER_PIXEL[form] * floor.depthScale * toRadius);
}
