// Page nodes pinned to directions over the panorama: projected with the camera on every drawn frame,
// hidden behind the viewer, and written only when their place changes. They keep their pixel size
// (labels, handles), or, given a size per pixel in scene units, grow and shrink with their distance as
// if they stood in the scene facing the camera (markers).

import * as THREE from 'three';
import { sphericalPosition, type ViewDirection } from '../../model.ts';

interface Pin {
  node: HTMLElement;
  world: THREE.Vector3;
  left: string;
  top: string;
  shown: boolean | null;
}

export class PinnedNodes {
  private readonly pins = new Map<string, Pin>();
  private readonly scratch = new THREE.Vector3();

  constructor(
    private readonly layer: HTMLElement,
    private readonly radius: number,
    /** Scene units one pixel of a node measures; none keeps nodes at their pixel size. */
    private readonly unitsPerPixel?: number,
  ) {}

  /** Pins a node (added to the layer when new) to a direction. */
  pin(key: string, node: HTMLElement, direction: ViewDirection): void {
    let pin = this.pins.get(key);
    if (!pin || pin.node !== node) {
      pin?.node.remove();
      node.style.display = 'none';
      this.layer.append(node);
      pin = { node, world: new THREE.Vector3(), left: '', top: '', shown: null };
      this.pins.set(key, pin);
    }
    const p = sphericalPosition(direction.yaw, direction.pitch, this.radius);
    pin.world.set(p.x, p.y, p.z);
  }

  get(key: string): HTMLElement | undefined {
    return this.pins.get(key)?.node;
  }

  unpin(key: string): void {
    this.pins.get(key)?.node.remove();
    this.pins.delete(key);
  }

  /** Removes every pin whose key is not kept. */
  keepOnly(keys: ReadonlySet<string>): void {
    for (const [key, pin] of this.pins) {
      if (keys.has(key)) continue;
      pin.node.remove();
      this.pins.delete(key);
    }
  }

  layout(camera: THREE.PerspectiveCamera, width: number, height: number): void {
    const v = this.scratch;
    // Pixels per scene unit at depth 1.
    const focal = height / 2 / Math.tan((camera.fov * Math.PI) / 360);
    for (const pin of this.pins.values()) {
      v.copy(pin.world).applyMatrix4(camera.matrixWorldInverse);
      const depth = -v.z;
      v.applyMatrix4(camera.projectionMatrix);
      const shown = v.z > -1 && v.z < 1;
      if (shown !== pin.shown) {
        pin.node.style.display = shown ? '' : 'none';
        pin.shown = shown;
      }
      if (!shown) continue;
      const x = ((v.x + 1) / 2) * width;
      const y = ((1 - v.y) / 2) * height;
      if (this.unitsPerPixel) {
        // Scaled nodes move by transform only, so a moving node does not repaint the others.
        const transform = `translate(${x.toFixed(1)}px, ${y.toFixed(1)}px) scale(${((this.unitsPerPixel * focal) / depth).toFixed(4)})`;
        if (transform !== pin.left) pin.node.style.transform = pin.left = transform;
        continue;
      }
      const left = `${x.toFixed(1)}px`;
      const top = `${y.toFixed(1)}px`;
      if (left !== pin.left) pin.node.style.left = pin.left = left;
      if (top !== pin.top) pin.node.style.top = pin.top = top;
    }
  }

  dispose(): void {
    this.keepOnly(new Set());
  }
}
