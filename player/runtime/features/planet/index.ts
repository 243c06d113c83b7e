// The "little planet" opening: the first scene drawn as a stereographic planet behind the welcome page,
// which unrolls into the scene's starting view when the visitor enters. It owns the `intro` mode and
// draws the frame (instead of the scene) while it runs.

import { shortestYawDelta } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { clamp, easeInOutCubic, normalisedFov, normalisedPitch } from '../../core/math.ts';
import { stageSize, type ThreeNamespace } from '../../core/three.ts';
import { createPlanetPass, PLANET_SCALE, setPlanetView, type PlanetPass } from './pass.ts';

export const SHOWCASE_PLANET_SCALE = 1.25;
export const PLANET_UNFOLD_MS = 2600;

interface PlanetEnds {
  yaw: number;
  pitch: number;
  scale: number;
}

type PlanetIntro =
  | { phase: 'planet'; scale: number; customSrc: string }
  | { phase: 'unfold'; from: PlanetEnds; to: PlanetEnds; startedAt: number; durationMs: number; onDone: () => void; customSrc: string };

/** The end yaw of the unfold: a quarter turn, then the short way to the start yaw (same direction). */
export function unfoldEndYaw(fromYaw: number, targetYaw: number): number {
  return fromYaw + 90 + shortestYawDelta(fromYaw + 90, targetYaw);
}

export function installPlanet(core: PlayerCore): void {
  const { three, modes, view, config } = core;
  const panoramaTexture = core.services.need('panoramaTexture');
  let intro: PlanetIntro | null = null;
  let pass: PlanetPass | null = null;
  let customTexture: { src: string; texture: ThreeNamespace.Texture | null } | null = null;

  const setIntro = (next: PlanetIntro | null) => {
    intro = next;
    modes.set('intro', next !== null);
  };

  function planetTexture(current: PlanetIntro): ThreeNamespace.Texture | null {
    if (!current.customSrc) return panoramaTexture();
    const THREE = three.THREE;
    if (!THREE) return null;
    if (!customTexture || customTexture.src !== current.customSrc) {
      const record: { src: string; texture: ThreeNamespace.Texture | null } = { src: current.customSrc, texture: null };
      customTexture = record;
      new THREE.TextureLoader().load(current.customSrc, (texture) => {
        texture.colorSpace = THREE.SRGBColorSpace;
        record.texture = texture;
      });
    }
    return customTexture.texture;
  }

  /** Draws the planet frame; false when there is nothing to draw (the normal view is drawn instead). */
  core.frame.add('draw', () => {
    const current = intro;
    if (!current || modes.is('vr') || !three.renderer || !three.THREE) return false;
    const texture = planetTexture(current);
    if (!texture) return false;
    pass ??= createPlanetPass(three.THREE);
    const u = pass.material.uniforms;
    const stage = stageSize();
    u.map!.value = texture;
    u.aspect!.value = stage.width / Math.max(1, stage.height);
    if (current.phase === 'planet') {
      u.projection!.value = 1;
      u.scale!.value = current.scale || PLANET_SCALE;
      setPlanetView(pass, view.yaw, -90);
    } else {
      const t = Math.min(1, (performance.now() - current.startedAt) / current.durationMs);
      const e = easeInOutCubic(t);
      u.projection!.value = 1 - e;
      u.scale!.value = Math.exp(Math.log(current.from.scale) + (Math.log(current.to.scale) - Math.log(current.from.scale)) * e);
      setPlanetView(pass, current.from.yaw + (current.to.yaw - current.from.yaw) * e, current.from.pitch + (current.to.pitch - current.from.pitch) * e);
      if (t >= 1) {
        setIntro(null);
        current.onDone();
        return false;
      }
    }
    three.renderer.render(pass.scene, pass.camera);
    return true;
  });

  core.services.provide('startPlanetIntro', (scale: number, customSrc = '') => setIntro({ phase: 'planet', scale, customSrc }));
  core.services.provide('endPlanetIntro', () => setIntro(null));
  core.services.provide('unfoldPlanetIntro', (callback: () => void) => {
    const current = intro;
    if (!current || !panoramaTexture() || config.prefersReducedMotion) {
      setIntro(null);
      callback();
      return;
    }
    const initial = core.active.scene?.initialView ?? { yaw: 0, pitch: 0, fov: 75 };
    const targetYaw = typeof initial.yaw === 'number' && Number.isFinite(initial.yaw) ? initial.yaw : 0;
    const targetPitch = normalisedPitch(initial.pitch);
    const targetFov = normalisedFov(initial.fov);
    const fromScale = current.phase === 'planet' ? current.scale || PLANET_SCALE : PLANET_SCALE;
    setIntro({
      phase: 'unfold',
      from: { yaw: view.yaw, pitch: -90, scale: fromScale },
      to: { yaw: unfoldEndYaw(view.yaw, targetYaw), pitch: targetPitch, scale: Math.tan(((clamp(targetFov, 38, 95) / 2) * Math.PI) / 180) },
      startedAt: performance.now(),
      durationMs: PLANET_UNFOLD_MS,
      customSrc: current.customSrc,
      onDone: () => {
        view.set({ yaw: targetYaw, pitch: targetPitch, fov: targetFov });
        callback();
      },
    });
  });
}
