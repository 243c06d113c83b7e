// The title card that floats up in front of the visitor in VR (the arrival title of every scene change,
// and the guided tour's titles): 2 m ahead, 8° above the horizon, fading in, holding and fading out.

import type { PlayerCore } from '../../core/index.ts';
import type { ThreeNamespace } from '../../core/three.ts';
import { drawTitleCard } from './cards.ts';
import { headAngles, titleOpacity } from './vrMath.ts';

type TitleMesh = ThreeNamespace.Mesh<ThreeNamespace.PlaneGeometry, ThreeNamespace.MeshBasicMaterial>;

export interface TitleCard {
  show(kicker: string, title: string): void;
  /** Every frame in VR: runs the card's fade and disposes it when over. */
  update(): void;
  dispose(): void;
}

const PIXELS_PER_METRE = 560;
const DISTANCE = 2;
const RAISE_DEG = 8;

export function createTitleCard(core: PlayerCore, accent: () => string, headCamera: () => ThreeNamespace.Camera | null): TitleCard {
  const { three } = core;
  let card: TitleMesh | null = null;
  let shownAt = 0;

  function dispose(): void {
    if (!card) return;
    three.scene?.remove(card);
    card.geometry.dispose();
    card.material.map?.dispose();
    card.material.dispose();
    card = null;
  }

  return {
    show(kicker, title) {
      const { THREE, scene } = three;
      const camera = headCamera();
      if (!THREE || !scene || !camera) return;
      dispose();
      const drawn = drawTitleCard(kicker, title, accent());
      const map = new THREE.CanvasTexture(drawn.canvas);
      map.colorSpace = THREE.SRGBColorSpace;
      const width = drawn.width / PIXELS_PER_METRE;
      const height = (width * drawn.canvas.height) / drawn.canvas.width;
      card = new THREE.Mesh(
        new THREE.PlaneGeometry(width, height),
        new THREE.MeshBasicMaterial({ map, transparent: true, opacity: 0, depthTest: false, depthWrite: false }),
      );
      card.renderOrder = 996;
      const head = camera.getWorldPosition(new THREE.Vector3());
      const { yaw } = headAngles(camera.getWorldDirection(new THREE.Vector3()));
      const yawRad = (yaw * Math.PI) / 180;
      const raise = (RAISE_DEG * Math.PI) / 180;
      card.position.set(
        head.x + DISTANCE * Math.sin(yawRad) * Math.cos(raise),
        head.y + DISTANCE * Math.sin(raise),
        head.z - DISTANCE * Math.cos(yawRad) * Math.cos(raise),
      );
      card.lookAt(head);
      scene.add(card);
      shownAt = performance.now();
    },
    update() {
      if (!card) return;
      const opacity = titleOpacity(performance.now() - shownAt);
      if (opacity === null) dispose();
      else card.material.opacity = opacity;
    },
    dispose,
  };
}
