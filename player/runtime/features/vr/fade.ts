// The comfort fade: a black sphere around the visitor's head that dips the view to black while a
// scene changes in VR. A waiting scene change never hangs on it: each fade also ends by a timer.

import type { PlayerCore } from '../../core/index.ts';
import type { ThreeNamespace } from '../../core/three.ts';
import { FADE_GRACE_MS, fadeStep } from './vrMath.ts';

export interface ComfortFade {
  fadeTo(target: number, durationMs: number): Promise<void>;
  /** Every frame: moves the fade on and keeps the sphere on the head. */
  update(vrActive: boolean, head: ThreeNamespace.Vector3): void;
}

export function createComfortFade(core: PlayerCore): ComfortFade {
  const { three } = core;
  let sphere: ThreeNamespace.Mesh<ThreeNamespace.SphereGeometry, ThreeNamespace.MeshBasicMaterial> | null = null;
  let value = 0;
  let target = 0;
  let rate = 1;
  let lastFrame = 0;
  let waiters: Array<() => void> = [];

  const settle = () => {
    const done = waiters;
    waiters = [];
    for (const resolve of done) resolve();
  };

  function ensureSphere() {
    const THREE = three.THREE;
    if (sphere || !THREE || !three.scene) return sphere;
    sphere = new THREE.Mesh(
      new THREE.SphereGeometry(0.5, 24, 16),
      new THREE.MeshBasicMaterial({ color: 0x000000, side: THREE.BackSide, transparent: true, opacity: 0, depthTest: false, depthWrite: false }),
    );
    sphere.renderOrder = 995;
    sphere.visible = false;
    three.scene.add(sphere);
    return sphere;
  }

  return {
    fadeTo(next, durationMs) {
      if (!ensureSphere()) return Promise.resolve();
      target = next;
      rate = 1 / Math.max(1, durationMs);
      return new Promise((resolve) => {
        let finished = false;
        const finish = () => {
          if (finished) return;
          finished = true;
          clearTimeout(timer);
          resolve();
        };
        const timer = setTimeout(finish, Math.max(0, durationMs) + FADE_GRACE_MS);
        waiters.push(finish);
      });
    },
    update(vrActive, head) {
      const now = performance.now();
      const dt = lastFrame ? Math.min(100, now - lastFrame) : 16;
      lastFrame = now;
      if (!vrActive) value = target = 0;
      value = fadeStep(value, target, rate, dt);
      if (sphere) {
        sphere.material.opacity = value;
        sphere.visible = value > 0.001;
        sphere.position.copy(head);
      }
      if (value === target) settle();
    },
  };
}
