// Page nodes over the 3D view, kept glued to their directions every frame and revealed with a short
// entrance as they come into view.

import { sphericalPosition } from '../../../document/index.ts';
import { byId } from '../core/dom.ts';
import type { ThreeNamespace } from '../core/three.ts';
import { entranceAction, revealDelayMs, type EntranceMode } from './style.ts';

export const PROJECTION_RADIUS = 4.5;

export interface HotspotNodeEntry {
  node: HTMLElement;
  /** The direction the node is pinned to. */
  direction: { yaw: number; pitch: number };
  world: { x: number; y: number; z: number };
  noEntrance: boolean;
  revealed: boolean;
  displayed: boolean | null;
  left: string;
  top: string;
}

/** A page node pinned to a direction, added to the overlay (hidden until the first layout). */
export function pinNode(node: HTMLElement, yaw: number, pitch: number, noEntrance = false): HotspotNodeEntry {
  node.style.display = 'none';
  byId('overlay')?.append(node);
  return { node, direction: { yaw, pitch }, world: sphericalPosition(yaw, pitch, PROJECTION_RADIUS), noEntrance, revealed: false, displayed: null, left: '', top: '' };
}

function revealNode(node: HTMLElement, entrance: 'pop' | 'fade', delayMs: number): void {
  node.classList.remove('hs-await', 'hs-reveal-pop', 'hs-reveal-fade');
  void node.offsetWidth; // restart the animation
  node.style.setProperty('--reveal-delay', `${delayMs}ms`);
  node.classList.add(entrance === 'fade' ? 'hs-reveal-fade' : 'hs-reveal-pop');
}

export interface LayoutFrame {
  camera: ThreeNamespace.Camera;
  scratch: ThreeNamespace.Vector3;
  width: number;
  height: number;
  entrance: EntranceMode;
  /** The welcome page or the opening covers the view: nothing is revealed. */
  covered: boolean;
}

/** Whether a shown node is near the stage's edge or under other interface (its middle is not its own). */
export function outOfClearView(node: HTMLElement, stage: DOMRect): boolean {
  const rect = node.getBoundingClientRect();
  const x = rect.left + rect.width / 2;
  const y = rect.top + rect.height / 2;
  const nearEdge = x < stage.left + stage.width * 0.1 || x > stage.right - stage.width * 0.1 || y < stage.top + stage.height * 0.15 || y > stage.bottom - stage.height * 0.15;
  return nearEdge || !node.contains(document.elementFromPoint(x, y));
}

/** Positions the page nodes on the drawn frame and runs their entrance. */
export function layoutNodes(entries: readonly HotspotNodeEntry[], frame: LayoutFrame): void {
  const { camera, scratch: v, width, height, entrance, covered } = frame;
  let revealedThisFrame = 0;
  for (const entry of entries) {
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
      revealNode(entry.node, entrance, revealDelayMs(revealedThisFrame++));
    } else if (action === 'await') {
      entry.revealed = false;
      entry.node.classList.remove('hs-reveal-pop', 'hs-reveal-fade');
      entry.node.classList.add('hs-await');
    } else if (!entry.revealed && !entry.node.classList.contains('hs-await')) {
      entry.node.classList.add('hs-await');
    }
  }
}
