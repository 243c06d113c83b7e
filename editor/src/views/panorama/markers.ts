// The hotspot markers of the panorama view: one sprite per hotspot in the hotspot's colour, standing a
// little in front of the panorama sphere.

import * as THREE from 'three';
import type { Hotspot } from '../../model.ts';
import { hotspotColor, sphericalPosition } from '../../model.ts';

const MARKER_RADIUS = 7.4;
const MARKER_SCALE = 0.42;

/** A round marker picture in the given colour. */
function markerTexture(color: string): THREE.CanvasTexture {
  const canvas = document.createElement('canvas');
  canvas.width = 128;
  canvas.height = 128;
  const ctx = canvas.getContext('2d');
  if (ctx) {
    const disc = (radius: number, fill: string) => {
      ctx.fillStyle = fill;
      ctx.beginPath();
      ctx.arc(64, 64, radius, 0, Math.PI * 2);
      ctx.fill();
    };
    disc(54, 'rgba(255, 255, 255, 0.92)');
    disc(42, color);
    disc(14, 'rgba(255, 255, 255, 0.95)');
  }
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  return texture;
}

export class MarkerLayer {
  private readonly group = new THREE.Group();
  private readonly materials = new Map<string, THREE.SpriteMaterial>();
  private shown: readonly Hotspot[] | null = null;

  constructor(world: THREE.Scene) {
    world.add(this.group);
  }

  /** Shows the given hotspots; the same list (by reference) changes nothing. */
  show(hotspots: readonly Hotspot[]): void {
    if (hotspots === this.shown) return;
    this.shown = hotspots;
    this.group.clear();
    for (const hotspot of hotspots) {
      const sprite = new THREE.Sprite(this.material(hotspotColor(hotspot)));
      const p = sphericalPosition(Number(hotspot.position?.yaw) || 0, Number(hotspot.position?.pitch) || 0, MARKER_RADIUS);
      sprite.position.set(p.x, p.y, p.z);
      sprite.scale.setScalar(MARKER_SCALE);
      sprite.renderOrder = 1;
      this.group.add(sprite);
    }
  }

  /** One material per colour, shared by every marker of that colour. */
  private material(color: string): THREE.SpriteMaterial {
    let material = this.materials.get(color);
    if (!material) {
      material = new THREE.SpriteMaterial({ map: markerTexture(color), depthTest: false });
      this.materials.set(color, material);
    }
    return material;
  }

  dispose(): void {
    this.group.clear();
    for (const material of this.materials.values()) {
      material.map?.dispose();
      material.dispose();
    }
    this.materials.clear();
  }
}
