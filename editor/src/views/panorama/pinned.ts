// Page nodes of fixed pixel size pinned to directions over the panorama (highlight labels, corner and
// add handles): projected with the camera on every drawn frame, hidden behind the viewer, and written
// only when their place changes.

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

  /** Removes every pin whose key is not kept. */
  keepOnly(keys: ReadonlySet<string>): void {
    for (const [key, pin] of this.pins) {
      if (keys.has(key)) continue;
      pin.node.remove();
      this.pins.delete(key);
    }
  }

  layout(camera: THREE.Camera, width: number, height: number): void {
    const v = this.scratch;
    for (const pin of this.pins.values()) {
      v.copy(pin.world).project(camera);
      const shown = v.z > -1 && v.z < 1;
      if (shown !== pin.shown) {
        pin.node.style.display = shown ? '' : 'none';
        pin.shown = shown;
      }
      if (!shown) continue;
      const left = `${(((v.x + 1) / 2) * width).toFixed(1)}px`;
      const top = `${(((1 - v.y) / 2) * height).toFixed(1)}px`;
      if (left !== pin.left) pin.node.style.left = pin.left = left;
      if (top !== pin.top) pin.node.style.top = pin.top = top;
    }
  }

  dispose(): void {
    this.keepOnly(new Set());
  }
}
