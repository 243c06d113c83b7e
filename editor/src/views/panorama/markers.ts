// The hotspot markers of the panorama view: the player's page markers (same classes, same stylesheet),
// placed in 3D at radius 4.5 so they keep their size in the scene and grow or shrink with the view. A
// pixel of a marker measures 0.02 scene units; standard markers face the camera, wall text faces the
// centre turned by its tilt. Highlights are drawn by the highlight layer, not here.

import * as THREE from 'three';
import { CSS3DObject, CSS3DSprite } from 'three/examples/jsm/renderers/CSS3DRenderer.js';
import {
  assetLoadableUrl,
  hasHotspotCallout,
  hasHotspotPolygon,
  hotspotTypeLabel,
  sphericalPosition,
  type Hotspot,
  type TextHotspot,
  type TourAsset,
  type ViewDirection,
} from '../../model.ts';
import { styleMarkerNode, styleWallTextNode, type IconBodies } from '../../../../player/present/index.ts';

export const MARKER_RADIUS = 4.5;
const PIXEL_SIZE = 0.02;

/** What a marker reports to the view: a press and a click, with the hotspot as it was drawn. */
export interface MarkerInput {
  onPointerDown(hotspot: Hotspot, event: PointerEvent): void;
  onClick(hotspot: Hotspot, event: MouseEvent): void;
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

export function positionOf(hotspot: Hotspot): ViewDirection {
  const yaw = Number(hotspot.position?.yaw);
  const pitch = Number(hotspot.position?.pitch);
  return { yaw: Number.isFinite(yaw) ? yaw : 0, pitch: Number.isFinite(pitch) ? pitch : 0 };
}

interface Marker {
  hotspot: Hotspot;
  /** The marker picture it was drawn with, so a new picture redraws it. */
  picture: string;
  object: CSS3DObject;
  node: HTMLButtonElement;
}

export class MarkerLayer {
  private readonly group = new THREE.Group();
  private readonly markers = new Map<string, Marker>();
  private selectedId: string | null = null;

  constructor(
    world: THREE.Scene,
    private readonly bodies: IconBodies,
    private readonly input: MarkerInput,
  ) {
    world.add(this.group);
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
      if (marker && marker.picture === picture && sameLook(marker.hotspot, hotspot)) {
        marker.hotspot = hotspot;
        this.place(marker.object, hotspot);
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
    if (marker) this.place(marker.object, { ...marker.hotspot, position });
  }

  /** The page node of a hotspot's marker, if it has one. */
  nodeOf(hotspotId: string): HTMLElement | undefined {
    return this.markers.get(hotspotId)?.node;
  }

  private create(hotspot: Hotspot, picture: string): Marker {
    const node = document.createElement('button');
    node.type = 'button';
    node.dataset.hotspotId = hotspot.id;
    if (hotspot.type === 'text') styleWallTextNode(node, hotspot as TextHotspot);
    else styleMarkerNode(node, hotspot, this.bodies, picture);
    node.setAttribute('aria-label', markerAccessibleLabel(hotspot));
    if (hotspot.locked) node.classList.add('locked');
    // The press and click belong to the marker: the panorama behind never sees them.
    node.addEventListener('pointerdown', (event) => {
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
    // The anchor has no size: the node (translated by half its size) centres on the anchor's point.
    const anchor = document.createElement('div');
    anchor.className = 'pano-marker-anchor';
    anchor.append(node);
    const object = hotspot.type === 'text' ? new CSS3DObject(anchor) : new CSS3DSprite(anchor);
    object.scale.setScalar(PIXEL_SIZE);
    this.place(object, hotspot);
    this.group.add(object);
    return { hotspot, picture, object, node };
  }

  private place(object: CSS3DObject, hotspot: Hotspot): void {
    const { yaw, pitch } = positionOf(hotspot);
    const p = sphericalPosition(yaw, pitch, MARKER_RADIUS);
    object.position.set(p.x, p.y, p.z);
    // The direction it stands at, as the player's nodes carry it.
    const node = object.element.firstElementChild as HTMLElement | null;
    if (node) Object.assign(node.dataset, { yaw: String(yaw), pitch: String(pitch) });
    if (hotspot.type === 'text') {
      object.lookAt(0, 0, 0);
      const tilt = (hotspot as TextHotspot).tilt;
      if (typeof tilt === 'number' && Number.isFinite(tilt)) object.rotateY((-tilt * Math.PI) / 180);
    }
  }

  private remove(marker: Marker): void {
    this.group.remove(marker.object);
    marker.object.element.remove();
    this.markers.delete(marker.hotspot.id);
    if (this.selectedId === marker.hotspot.id) this.selectedId = null;
  }

  dispose(): void {
    for (const marker of [...this.markers.values()]) this.remove(marker);
    this.group.removeFromParent();
  }
}

/** Whether two versions of a hotspot draw the same marker, apart from where it stands. */
function sameLook(a: Hotspot, b: Hotspot): boolean {
  const { position: _a, ...restA } = a;
  const { position: _b, ...restB } = b;
  const keys = new Set([...Object.keys(restA), ...Object.keys(restB)]);
  for (const key of keys) {
    if ((restA as Record<string, unknown>)[key] !== (restB as Record<string, unknown>)[key]) return false;
  }
  return true;
}
