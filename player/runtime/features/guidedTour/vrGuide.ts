// The guided tour's presentation in VR: the stop's caption card floating in front of its subject
// (rebuilt only when the stop changes, its progress bar scaled, never redrawn) and the "Look this way"
// pointer while the visitor faces elsewhere (two prepared textures, swapped).

import type { PlayerCore } from '../../core/index.ts';
import type { ThreeNamespace } from '../../core/three.ts';
import { fitLine, wrapCanvasText } from '../../shared/canvasText.ts';
import { directionOf, headAngles } from '../../shared/headAngles.ts';
import { guideCardDirection, guideKicker, guidePointer, VR_GUIDE } from './vrGuideSteps.ts';

type Mesh = ThreeNamespace.Mesh<ThreeNamespace.PlaneGeometry, ThreeNamespace.MeshBasicMaterial>;

const FONT = 'Inter, "Segoe UI", Arial, sans-serif';
const S = 2;
const CARD_WORLD_WIDTH = 0.9;
const BAR = { width: 0.82, height: 0.008, lift: 0.022 };

function drawCard(kicker: string, title: string, caption: string, accent: string): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  const measure = canvas.getContext('2d')!;
  const width = 620;
  const inner = width - 60;
  measure.font = `500 23px ${FONT}`;
  const lines = wrapCanvasText((t) => measure.measureText(t).width, caption, inner, VR_GUIDE.captionLines);
  const height = 2 * 30 + 68 + 33 * lines.length + (lines.length > 0 ? 6 : 0);
  canvas.width = width * S;
  canvas.height = height * S;
  const context = canvas.getContext('2d')!;
  context.scale(S, S);
  context.beginPath();
  context.roundRect(1, 1, width - 2, height - 2, 26);
  context.fillStyle = 'rgba(10,12,16,0.86)';
  context.fill();
  context.lineWidth = 2;
  context.strokeStyle = 'rgba(255,255,255,0.16)';
  context.stroke();
  context.textBaseline = 'middle';
  context.font = `800 16px ${FONT}`;
  context.fillStyle = accent;
  context.fillText(kicker, 30, 40);
  context.font = `800 30px ${FONT}`;
  context.fillStyle = '#ffffff';
  context.fillText(fitLine((t) => context.measureText(t).width, title, inner), 30, 78);
  context.font = `500 23px ${FONT}`;
  context.fillStyle = 'rgba(255,255,255,0.86)';
  lines.forEach((line, i) => context.fillText(line, 30, 30 + 68 + 22 + i * 33));
  return canvas;
}

function drawPointer(side: 1 | -1, accent: string): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  const width = 300;
  const height = 76;
  canvas.width = width * S;
  canvas.height = height * S;
  const context = canvas.getContext('2d')!;
  context.scale(S, S);
  context.beginPath();
  context.roundRect(1, 1, width - 2, height - 2, height / 2);
  context.fillStyle = 'rgba(10,12,16,0.82)';
  context.fill();
  context.lineWidth = 2;
  context.strokeStyle = 'rgba(255,255,255,0.18)';
  context.stroke();
  const discX = side > 0 ? width - 46 : 46;
  context.beginPath();
  context.arc(discX, height / 2, 24, 0, Math.PI * 2);
  context.fillStyle = accent;
  context.fill();
  context.strokeStyle = '#111111';
  context.lineWidth = 4;
  context.lineCap = 'round';
  context.beginPath();
  context.moveTo(discX - side * 5, height / 2 - 10);
  context.lineTo(discX + side * 5, height / 2);
  context.lineTo(discX - side * 5, height / 2 + 10);
  context.stroke();
  context.font = `800 22px ${FONT}`;
  context.fillStyle = '#ffffff';
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  const textCentre = side > 0 ? (width - 92) / 2 : 92 + (width - 92) / 2;
  context.fillText('Look this way', textCentre, height / 2);
  return canvas;
}

export interface VrGuideStop {
  index: number;
  count: number;
  title: string;
  caption: string;
  target: { yaw: number; pitch: number };
  /** 0…1 of the stop's time. */
  progress: number;
}

export interface VrGuide {
  /** Every frame in VR: the stop shown (null removes the card) and whether an in-world panel or map covers it. */
  update(stop: VrGuideStop | null, covered: boolean): void;
}

export function createVrGuide(core: PlayerCore): VrGuide {
  const { three, config } = core;
  const accent = config.project.theme?.accentColor || '#f59e0b';
  let card: { mesh: Mesh; bar: Mesh; index: number } | null = null;
  let pointer: { mesh: Mesh; looks: Record<1 | -1, ThreeNamespace.Texture> } | null = null;
  const headCamera = (): ThreeNamespace.Camera | null => (core.isPresenting() ? three.renderer!.xr.getCamera() : three.camera);

  function texture(canvas: HTMLCanvasElement): ThreeNamespace.Texture {
    const map = new three.THREE!.CanvasTexture(canvas);
    map.colorSpace = three.THREE!.SRGBColorSpace;
    return map;
  }

  function plane(canvas: HTMLCanvasElement, width: number, order: number): Mesh {
    const THREE = three.THREE!;
    const map = texture(canvas);
    const mesh = new THREE.Mesh(
      new THREE.PlaneGeometry(width, (width * canvas.height) / canvas.width),
      new THREE.MeshBasicMaterial({ map, transparent: true, depthTest: false, depthWrite: false, side: THREE.DoubleSide }),
    ) as Mesh;
    mesh.renderOrder = order;
    return mesh;
  }

  function removeCard(): void {
    if (!card) return;
    for (const mesh of [card.bar, card.mesh]) {
      mesh.removeFromParent();
      mesh.geometry.dispose();
      mesh.material.map?.dispose();
      mesh.material.dispose();
    }
    card = null;
  }

  function buildCard(stop: VrGuideStop): void {
    const THREE = three.THREE!;
    removeCard();
    const mesh = plane(drawCard(guideKicker(stop.index, stop.count), stop.title, stop.caption, accent), CARD_WORLD_WIDTH, 996);
    const bar = new THREE.Mesh(
      new THREE.PlaneGeometry(BAR.width, BAR.height),
      new THREE.MeshBasicMaterial({ color: accent, transparent: true, depthTest: false, depthWrite: false }),
    ) as Mesh;
    bar.renderOrder = 997;
    bar.position.set(0, -mesh.geometry.parameters.height / 2 + BAR.lift, 0.002);
    mesh.add(bar);
    three.scene!.add(mesh);
    card = { mesh, bar, index: stop.index };
  }

  function placeAt(object: ThreeNamespace.Object3D, head: ThreeNamespace.Vector3, yaw: number, pitch: number, distance: number): void {
    const d = directionOf(yaw, pitch);
    object.position.set(head.x + d.x * distance, head.y + d.y * distance, head.z + d.z * distance);
    object.lookAt(head);
  }

  return {
    update(stop, covered) {
      const camera = headCamera();
      if (!stop || !camera || !three.THREE) {
        removeCard();
        if (pointer) pointer.mesh.visible = false;
        return;
      }
      if (card?.index !== stop.index) buildCard(stop);
      const head = camera.getWorldPosition(new three.THREE.Vector3());
      const where = guideCardDirection(stop.target);
      placeAt(card!.mesh, head, where.yaw, where.pitch, VR_GUIDE.cardDistance);
      card!.mesh.visible = !covered;
      const fraction = Math.min(1, Math.max(0, stop.progress));
      card!.bar.scale.x = Math.max(0.001, fraction);
      card!.bar.position.x = -(BAR.width / 2) * (1 - fraction);
      if (!pointer) {
        const right = drawPointer(1, accent);
        const mesh = plane(right, 0.5, 996);
        pointer = { mesh, looks: { 1: mesh.material.map!, [-1]: texture(drawPointer(-1, accent)) } as Record<1 | -1, ThreeNamespace.Texture> };
        three.scene!.add(mesh);
      }
      const headLook = headAngles(camera.getWorldDirection(new three.THREE.Vector3()));
      const aim = covered ? null : guidePointer(headLook, stop.target, performance.now());
      pointer.mesh.visible = Boolean(aim);
      if (!aim) return;
      if (pointer.mesh.material.map !== pointer.looks[aim.side]) {
        pointer.mesh.material.map = pointer.looks[aim.side];
        pointer.mesh.material.needsUpdate = true;
      }
      placeAt(pointer.mesh, head, aim.yaw, aim.pitch, VR_GUIDE.pointerDistance);
    },
  };
}
