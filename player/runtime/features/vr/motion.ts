// Per-frame motion of the hotspot objects in VR, where the page's CSS animations do not exist: the
// eased hover scale, the entrance pop as objects come into view, pulse rings and the flow of standing
// arrows' chevrons. Computed in place on the objects' user data.

import type { ThreeNamespace } from '../../core/three.ts';
import { depthScaleOf } from '../../hotspots/meshes.ts';
import {
  ENTRANCE_IN_VIEW,
  ENTRANCE_OUT_OF_VIEW,
  ENTRANCE_POP_MS,
  entranceDelayMs,
  entrancePop,
  HOVER_EASE,
  pulsePhase,
  standingChevronFlow,
} from './vrMath.ts';

type Object3D = ThreeNamespace.Object3D;

export interface MotionFrame {
  now: number;
  /** The head's position and unit forward direction. */
  head: ThreeNamespace.Vector3;
  forward: ThreeNamespace.Vector3;
  /** Scratch vector reused every frame. */
  scratch: ThreeNamespace.Vector3;
  reducedMotion: boolean;
  entrance: boolean;
}

function setOpacity(mesh: Object3D, opacity: number): void {
  const material = (mesh as ThreeNamespace.Mesh).material as ThreeNamespace.Material | undefined;
  if (material) material.opacity = opacity;
}

export function updateVrHotspotMotion(objects: readonly Object3D[], frame: MotionFrame): void {
  const { now, reducedMotion } = frame;
  let startedThisFrame = 0;
  for (const object of objects) {
    const data = object.userData;
    if (data.polygon || data.hotspot?.type === 'text') continue;
    const target = typeof data.hoverScale === 'number' ? data.hoverScale : 1;
    const eased = typeof data.easedHoverScale === 'number' ? data.easedHoverScale : target;
    data.easedHoverScale = reducedMotion ? target : eased + (target - eased) * HOVER_EASE;
    const base = data.easedHoverScale * depthScaleOf(object);
    if (data.floorArrow) {
      object.scale.setScalar(base);
      continue;
    }
    let pop = 1;
    if (!reducedMotion && frame.entrance) {
      object.getWorldPosition(frame.scratch).sub(frame.head).normalize();
      const cosine = frame.scratch.dot(frame.forward);
      if (cosine > ENTRANCE_IN_VIEW && !data.entered) {
        data.entered = true;
        data.entranceStart = now + entranceDelayMs(startedThisFrame++);
      } else if (cosine < ENTRANCE_OUT_OF_VIEW) {
        data.entered = false;
      }
      const t = data.entered ? Math.min(1, Math.max(0, (now - data.entranceStart) / ENTRANCE_POP_MS)) : 0;
      pop = Math.max(0.001, entrancePop(t));
    }
    object.scale.setScalar(base * pop);
    if (reducedMotion) continue;
    const pulsing = Boolean(data.floorRing || data.hotspot?.pulse);
    for (const ring of (data.pulseRings as Array<{ mesh: Object3D; phase: number }> | undefined) ?? []) {
      const phase = pulsePhase(now, ring.phase);
      ring.mesh.scale.setScalar(1 + 0.9 * phase);
      setOpacity(ring.mesh, pulsing ? 0.85 * (1 - phase) : 0);
    }
    for (const chevron of (data.standingChevrons as Array<{ mesh: Object3D; index: number; baseY: number; size: number }> | undefined) ?? []) {
      const flow = standingChevronFlow(now, chevron.index);
      setOpacity(chevron.mesh, flow.light);
      chevron.mesh.position.y = chevron.baseY + (flow.phase - 0.35) * chevron.size * 0.08;
    }
  }
}

/** Leaving VR: every hotspot object back at its own scale and look, pointing and entrance forgotten. */
export function resetVrHotspotMotion(objects: readonly Object3D[]): void {
  for (const object of objects) {
    const data = object.userData;
    if (data.hotspot?.type === 'text') continue;
    for (const key of ['hoverScale', 'easedHoverScale', 'lastPointedAt', 'entered', 'entranceStart']) delete data[key];
    object.scale.setScalar(depthScaleOf(object));
    for (const ring of (data.pulseRings as Array<{ mesh: Object3D }> | undefined) ?? []) {
      ring.mesh.scale.setScalar(1);
      setOpacity(ring.mesh, 0);
    }
    for (const chevron of (data.standingChevrons as Array<{ mesh: Object3D; baseY: number }> | undefined) ?? []) {
      setOpacity(chevron.mesh, 1);
      chevron.mesh.position.y = chevron.baseY;
    }
  }
}
