// Highlight shapes on the panorama: fill, black shadow band and outline band at radius 7.6, drawn over
// the photo without depth test, with opacities that ease toward what the shape's state asks for. The
// geometry and the colour rule are the player's; geometry is rebuilt only when a shape's corners change.

import * as THREE from 'three';
import { hasHotspotPolygon, hotspotColor, polygonCenter, type Hotspot, type ViewDirection } from '../../model.ts';
import {
  highlightColour,
  HOTSPOT_POLYGON_RADIUS,
  polygonFillPositions,
  polygonRibbonPositions,
  unwrapPolygonYaws,
  type Triangulate,
} from '../../../../player/present/shapeGeometry.ts';
import { easeOpacity, highlightOpacityTargets } from './editing.ts';

const SHADOW_WIDTH = 0.9;
const OUTLINE_WIDTH = 0.32;

const triangulate: Triangulate = (contour) => THREE.ShapeUtils.triangulateShape(contour.map((p) => new THREE.Vector2(p.yaw, p.pitch)), []);
const highlightColor = (hotspot: Hotspot) => highlightColour(hotspotColor(hotspot));

interface Shape {
  hotspot: Hotspot;
  corners: readonly ViewDirection[];
  group: THREE.Group;
  fill: THREE.Mesh<THREE.BufferGeometry, THREE.MeshBasicMaterial>;
  shadow: THREE.Mesh<THREE.BufferGeometry, THREE.MeshBasicMaterial>;
  outline: THREE.Mesh<THREE.BufferGeometry, THREE.MeshBasicMaterial>;
  color: string;
}

function geometryOf(positions: Float32Array): THREE.BufferGeometry {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
  return geometry;
}

function bandMaterial(color: string, opacity = 0): THREE.MeshBasicMaterial {
  return new THREE.MeshBasicMaterial({ color, transparent: true, opacity, side: THREE.DoubleSide, depthTest: false, depthWrite: false });
}

function mesh(geometry: THREE.BufferGeometry, material: THREE.MeshBasicMaterial, order: number) {
  const m = new THREE.Mesh(geometry, material);
  m.renderOrder = order;
  return m;
}

/** The corners of a highlight, as the document stores them. */
export function cornersOf(hotspot: Hotspot): ViewDirection[] {
  return (hotspot.polygon ?? []).map((p) => ({ yaw: Number(p.yaw) || 0, pitch: Number(p.pitch) || 0 }));
}

export class HighlightLayer {
  private readonly group = new THREE.Group();
  private readonly shapes = new Map<string, Shape>();
  private selectedId: string | null = null;
  private hoveredId: string | null = null;

  constructor(world: THREE.Scene) {
    world.add(this.group);
  }

  /** Shows the hotspots that are highlights; geometry is rebuilt only for changed corner lists. */
  show(hotspots: readonly Hotspot[], selectedId: string | null): void {
    this.selectedId = selectedId;
    const seen = new Set<string>();
    for (const hotspot of hotspots) {
      if (hotspot.type === 'text' || !hasHotspotPolygon(hotspot)) continue;
      seen.add(hotspot.id);
      const shape = this.shapes.get(hotspot.id);
      const corners = cornersOf(hotspot);
      if (shape && sameCorners(shape.corners, corners)) {
        shape.hotspot = hotspot;
        this.recolor(shape);
      } else {
        this.shapes.set(hotspot.id, this.create(hotspot, corners, shape));
        if (shape) this.dropParts(shape);
      }
    }
    for (const shape of [...this.shapes.values()]) if (!seen.has(shape.hotspot.id)) this.remove(shape);
  }

  /** Shows corners ahead of the document while they are dragged. */
  reshape(hotspotId: string, corners: readonly ViewDirection[]): void {
    const shape = this.shapes.get(hotspotId);
    if (!shape || sameCorners(shape.corners, corners)) return;
    this.shapes.set(hotspotId, this.create({ ...shape.hotspot, polygon: [...corners] }, corners, shape));
    this.dropParts(shape);
  }

  setSelected(selectedId: string | null): void {
    this.selectedId = selectedId;
  }

  /** Marks the shape under the pointer; answers true when that changed. */
  setHovered(hotspotId: string | null): boolean {
    if (hotspotId === this.hoveredId) return false;
    this.hoveredId = hotspotId;
    return true;
  }

  get hovered(): string | null {
    return this.hoveredId;
  }

  /** The nearest highlight whose fill the ray meets. */
  hit(raycaster: THREE.Raycaster): Hotspot | null {
    const fills = [...this.shapes.values()].map((shape) => shape.fill);
    const [first] = raycaster.intersectObjects(fills, false);
    if (!first) return null;
    return [...this.shapes.values()].find((shape) => shape.fill === first.object)?.hotspot ?? null;
  }

  /** The shape's centre, where its label sits. */
  centreOf(hotspotId: string): ViewDirection | null {
    const shape = this.shapes.get(hotspotId);
    return shape ? polygonCenter([...shape.corners]) : null;
  }

  hotspots(): Hotspot[] {
    return [...this.shapes.values()].map((shape) => shape.hotspot);
  }

  /** Eases every shape's opacities one frame toward their targets; answers true while any is still moving. */
  step(now: number): boolean {
    let moving = false;
    for (const shape of this.shapes.values()) {
      const { hotspot } = shape;
      const selected = hotspot.id === this.selectedId;
      const targets = highlightOpacityTargets(
        { selected, hovered: hotspot.id === this.hoveredId, hiddenUntilHover: hotspot.polygonHighlight === 'hover', pulse: Boolean(hotspot.pulse) },
        now,
      );
      shape.outline.material.color.set(selected ? '#ffffff' : shape.color);
      for (const [part, target] of [
        [shape.fill, targets.fill],
        [shape.shadow, targets.shadow],
        [shape.outline, targets.outline],
      ] as const) {
        const next = easeOpacity(part.material.opacity, target);
        part.material.opacity = Math.abs(next - target) < 0.002 ? target : next;
        if (part.material.opacity !== target) moving = true;
      }
      if (hotspot.pulse && !selected) moving = true;
    }
    return moving;
  }

  /** A shape's meshes; a shape rebuilt from `previous` starts at its opacities, so it does not flicker. */
  private create(hotspot: Hotspot, corners: readonly ViewDirection[], previous?: Shape): Shape {
    const contour = unwrapPolygonYaws(corners);
    const color = highlightColor(hotspot);
    const opacity = (part: 'fill' | 'shadow' | 'outline') => previous?.[part].material.opacity ?? 0;
    const shadow = mesh(geometryOf(polygonRibbonPositions(contour, HOTSPOT_POLYGON_RADIUS, SHADOW_WIDTH)), bandMaterial('#000000', opacity('shadow')), 2);
    const fill = mesh(geometryOf(polygonFillPositions(contour, HOTSPOT_POLYGON_RADIUS, triangulate)), bandMaterial(color, opacity('fill')), 2);
    const outline = mesh(geometryOf(polygonRibbonPositions(contour, HOTSPOT_POLYGON_RADIUS, OUTLINE_WIDTH)), bandMaterial(color, opacity('outline')), 3);
    const group = new THREE.Group();
    group.add(shadow, fill, outline);
    this.group.add(group);
    return { hotspot, corners: [...corners], group, fill, shadow, outline, color };
  }

  private recolor(shape: Shape): void {
    const color = highlightColor(shape.hotspot);
    if (color === shape.color) return;
    shape.color = color;
    shape.fill.material.color.set(color);
  }

  private remove(shape: Shape): void {
    this.dropParts(shape);
    this.shapes.delete(shape.hotspot.id);
  }

  private dropParts(shape: Shape): void {
    this.group.remove(shape.group);
    for (const part of [shape.fill, shape.shadow, shape.outline]) {
      part.geometry.dispose();
      part.material.dispose();
    }
  }

  dispose(): void {
    for (const shape of [...this.shapes.values()]) this.remove(shape);
    this.group.removeFromParent();
  }
}

function sameCorners(a: readonly ViewDirection[], b: readonly ViewDirection[]): boolean {
  return a.length === b.length && a.every((p, i) => p.yaw === b[i].yaw && p.pitch === b[i].pitch);
}
