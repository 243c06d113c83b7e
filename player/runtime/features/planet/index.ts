// The "little planet" opening: the first scene drawn as a stereographic planet behind the welcome page,
// which unrolls into the scene's starting view when the visitor enters. It owns the `intro` mode and
// draws the frame (instead of the scene) while it runs.

import { shortestYawDelta } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { clamp, easeInOutCubic, normalisedFov, normalisedPitch } from '../../core/math.ts';
import { stageSize, type Three, type ThreeNamespace } from '../../core/three.ts';

export const PLANET_SCALE = 2.4;
export const SHOWCASE_PLANET_SCALE = 1.25;
export const PLANET_UNFOLD_MS = 2600;

const FRAGMENT_SHADER = `
uniform sampler2D map;
uniform float aspect;
uniform float scale;
uniform float projection;
uniform vec3 forward;
uniform vec3 right;
uniform vec3 up;
varying vec2 vUv;
void main() {
  vec2 s = vUv * 2.0 - 1.0;
  vec2 p = vec2(s.x * aspect, s.y) * scale;
  float r = length(p);
  float k = r / (projection + 1.0);
  float t = atan(k) + asin(clamp(k * projection / sqrt(1.0 + k * k), -1.0, 1.0));
  vec2 dir = r > 0.00001 ? p / r : vec2(0.0);
  vec3 world = normalize(right * sin(t) * dir.x + up * sin(t) * dir.y + forward * cos(t));
  float u = fract(atan(world.z, world.x) / (2.0 * PI) + 1.0);
  float v = 1.0 - acos(clamp(world.y, -1.0, 1.0)) / PI;
  gl_FragColor = texture2D(map, vec2(u, v));
  #include <colorspace_fragment>
}`;

const VERTEX_SHADER = `
varying vec2 vUv;
void main() {
  vUv = uv;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
}`;

interface PlanetEnds {
  yaw: number;
  pitch: number;
  scale: number;
}

type PlanetIntro =
  | { phase: 'planet'; scale: number; customSrc: string }
  | { phase: 'unfold'; from: PlanetEnds; to: PlanetEnds; startedAt: number; durationMs: number; onDone: () => void; customSrc: string };

interface PlanetPass {
  scene: ThreeNamespace.Scene;
  camera: ThreeNamespace.OrthographicCamera;
  material: ThreeNamespace.ShaderMaterial;
}

function createPlanetPass(THREE: Three): PlanetPass {
  const material = new THREE.ShaderMaterial({
    uniforms: {
      map: { value: null },
      aspect: { value: 1 },
      scale: { value: PLANET_SCALE },
      projection: { value: 1 },
      forward: { value: new THREE.Vector3(0, -1, 0) },
      right: { value: new THREE.Vector3(1, 0, 0) },
      up: { value: new THREE.Vector3(0, 0, -1) },
    },
    vertexShader: VERTEX_SHADER,
    fragmentShader: FRAGMENT_SHADER,
    depthTest: false,
    depthWrite: false,
  });
  const scene = new THREE.Scene();
  scene.add(new THREE.Mesh(new THREE.PlaneGeometry(2, 2), material));
  const camera = new THREE.OrthographicCamera(-1, 1, 1, -1, 0, 1);
  camera.position.z = 0.5;
  return { scene, camera, material };
}

/** Orients the planet pass: forward from yaw and pitch, right from yaw alone, up = right × forward. */
function setPlanetView(pass: PlanetPass, yawDeg: number, pitchDeg: number): void {
  const yaw = (yawDeg * Math.PI) / 180;
  const pitch = (pitchDeg * Math.PI) / 180;
  const u = pass.material.uniforms;
  const forward = (u.forward!.value as ThreeNamespace.Vector3).set(Math.sin(yaw) * Math.cos(pitch), Math.sin(pitch), -Math.cos(yaw) * Math.cos(pitch));
  const right = (u.right!.value as ThreeNamespace.Vector3).set(Math.cos(yaw), 0, Math.sin(yaw));
  (u.up!.value as ThreeNamespace.Vector3).crossVectors(right, forward).normalize();
}

/** The end yaw of the unfold: a quarter turn, then the short way to the start yaw (same direction). */
export function unfoldEndYaw(fromYaw: number, targetYaw: number): number {
  return fromYaw + 90 + shortestYawDelta(fromYaw + 90, targetYaw);
}

export function installPlanet(core: PlayerCore): void {
  const { three, modes, view, config } = core;
  let intro: PlanetIntro | null = null;
  let pass: PlanetPass | null = null;
  let customTexture: { src: string; texture: ThreeNamespace.Texture | null } | null = null;

  const setIntro = (next: PlanetIntro | null) => {
    intro = next;
    modes.set('intro', next !== null);
  };

  function planetTexture(current: PlanetIntro): ThreeNamespace.Texture | null {
    if (!current.customSrc) return core.services.get('panoramaTexture')?.() ?? null;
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
  core.services.provide('unfoldPlanetIntro', (callback: () => void) => {
    const current = intro;
    if (!current || !core.services.get('panoramaTexture')?.() || config.prefersReducedMotion) {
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
