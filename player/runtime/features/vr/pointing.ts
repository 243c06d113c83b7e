// Pointing in VR: the two headset controllers with their ray and ring reticle, and the ray casts that
// find what a controller, the stereo view's centre or a click on it points at. Hotspot objects are hit
// through their pick mesh (a floor arrow's group through its plate).

import type { PlayerCore } from '../../core/index.ts';
import type { ThreeNamespace } from '../../core/three.ts';
import { CONTROLLER_RAY_LENGTH } from './vrMath.ts';

type Object3D = ThreeNamespace.Object3D;

const HIT_COLOUR = 0xf59e0b;
const IDLE_COLOUR = 0xffffff;

export interface Controller {
  index: number;
  object: ThreeNamespace.Group;
  line: ThreeNamespace.Line<ThreeNamespace.BufferGeometry, ThreeNamespace.LineBasicMaterial>;
  reticle: ThreeNamespace.Mesh<ThreeNamespace.RingGeometry, ThreeNamespace.MeshBasicMaterial>;
}

/** What a ray found: the hit object (deepest) and the target it belongs to. */
export interface RayHit {
  object: Object3D;
  target: Object3D;
  distance: number;
  point: ThreeNamespace.Vector3;
  uv: ThreeNamespace.Vector2 | null;
}

/** The mesh a ray tests for a pointing target. */
function pickMeshOf(target: Object3D): Object3D {
  return (target.userData.pickMesh as Object3D | undefined) ?? target;
}

/** The first hit of the ray on the targets; `deep` also searches each target's children. */
export function firstHit(raycaster: ThreeNamespace.Raycaster, targets: readonly Object3D[], deep = false): RayHit | null {
  let best: RayHit | null = null;
  for (const target of targets) {
    if (!target.visible) continue;
    const hits = raycaster.intersectObject(deep ? target : pickMeshOf(target), deep);
    const hit = hits[0];
    if (hit && (!best || hit.distance < best.distance)) best = { object: hit.object, target, distance: hit.distance, point: hit.point, uv: hit.uv ?? null };
  }
  return best;
}

/** Builds controllers 0 and 1 once, each with its line and reticle; calls back on `selectstart`. */
export function setupXrControllers(core: PlayerCore, onSelect: (controller: Controller) => void, onSelectEnd: (controller: Controller) => void): Controller[] {
  const { THREE, renderer, scene } = core.three;
  if (!THREE || !renderer || !scene) return [];
  return [0, 1].map((index) => {
    const object = renderer.xr.getController(index);
    const line = new THREE.Line(
      new THREE.BufferGeometry().setFromPoints([new THREE.Vector3(0, 0, 0), new THREE.Vector3(0, 0, -1)]),
      new THREE.LineBasicMaterial({ color: IDLE_COLOUR, transparent: true, opacity: 0.7 }),
    );
    line.scale.z = CONTROLLER_RAY_LENGTH;
    const reticle = new THREE.Mesh(
      new THREE.RingGeometry(0.018, 0.03, 32),
      new THREE.MeshBasicMaterial({ color: IDLE_COLOUR, transparent: true, opacity: 0.95, depthTest: false, depthWrite: false }),
    );
    reticle.renderOrder = 999;
    reticle.position.z = -CONTROLLER_RAY_LENGTH;
    object.add(line, reticle);
    scene.add(object);
    const controller: Controller = { index, object, line, reticle };
    object.addEventListener('selectstart', () => onSelect(controller));
    object.addEventListener('selectend', () => onSelectEnd(controller));
    return controller;
  });
}

/** Aims the ray caster along a controller's −Z axis. */
export function aimFromController(raycaster: ThreeNamespace.Raycaster, controller: Controller, rotation: ThreeNamespace.Matrix4): void {
  controller.object.updateMatrixWorld(true);
  rotation.identity().extractRotation(controller.object.matrixWorld);
  raycaster.ray.origin.setFromMatrixPosition(controller.object.matrixWorld);
  raycaster.ray.direction.set(0, 0, -1).applyMatrix4(rotation);
}

/** Shows where a controller's ray ends: its length, and amber with a larger reticle on a hit. */
export function showControllerHit(controller: Controller, distance: number | null): void {
  const length = distance ?? CONTROLLER_RAY_LENGTH;
  const colour = distance === null ? IDLE_COLOUR : HIT_COLOUR;
  controller.line.scale.z = length;
  controller.reticle.position.z = -length;
  controller.reticle.scale.setScalar(distance === null ? 1 : 1.5);
  controller.line.material.color.setHex(colour);
  controller.reticle.material.color.setHex(colour);
}
