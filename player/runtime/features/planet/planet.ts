// The "little planet" opening: the first scene drawn as a stereographic planet behind the welcome page,
// which unrolls into the scene's starting view when the visitor enters.

import { shortestYawDelta } from '../../../../document/index.ts';
import { clamp, easeInOutCubic, normalisedFov, normalisedPitch } from '../../core/math.ts';
import { core, runtimeFlags, sceneState, view, type ThreeNamespace } from '../../core/state.ts';
import { currentSphere } from '../scenes/panorama.ts';
import { isVrActive } from '../vr/vr.ts';
import { byId } from '../../core/dom.ts';
import { updateCamera } from '../../core/viewer.ts';

export const PLANET_SCALE = 2.4;
export const SHOWCASE_PLANET_SCALE = 1.25;
export const PLANET_UNFOLD_MS = 2600;

interface PlanetEnds {
  yaw: number;
  pitch: number;
  scale: number;
}

export type PlanetIntro =
  | { phase: 'planet'; scale: number; customSrc: string }
  | { phase: 'unfold'; from: PlanetEnds; to: PlanetEnds; startedAt: number; durationMs: number; onDone: () => void; customSrc: string };

let planetIntro: PlanetIntro | null = null;

export function planetIntroActive(): boolean {
  return planetIntro !== null;
}

export function currentPlanetIntro(): PlanetIntro | null {
  return planetIntro;
}

/** Starts the planet behind the welcome page (called by the welcome page). */
export function startPlanetIntro(scale: number, customSrc = ''): void {
  planetIntro = { phase: 'planet', scale, customSrc };
}

export function clearPlanetIntro(): void {
  planetIntro = null;
}

interface PlanetPass {
  scene: ThreeNamespace.Scene;
  camera: ThreeNamespace.OrthographicCamera;
  material: ThreeNamespace.ShaderMaterial;
}

let pass: PlanetPass | null = null;
let customTexture: { src: string; texture: ThreeNamespace.Texture | null } | null = null;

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

export function ensurePlanetPass(): PlanetPass | null {
  const THREE = core.THREE;
  if (!THREE) return null;
  if (pass) return pass;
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
  pass = { scene, camera, material };
  return pass;
}

/** Orients the planet pass: forward from yaw and pitch, right from yaw alone, up = right × forward. */
export function setPlanetView(yawDeg: number, pitchDeg: number): void {
  if (!pass) return;
  const yaw = (yawDeg * Math.PI) / 180;
  const pitch = (pitchDeg * Math.PI) / 180;
  const u = pass.material.uniforms;
  const forward = (u.forward!.value as ThreeNamespace.Vector3).set(Math.sin(yaw) * Math.cos(pitch), Math.sin(pitch), -Math.cos(yaw) * Math.cos(pitch));
  const right = (u.right!.value as ThreeNamespace.Vector3).set(Math.cos(yaw), 0, Math.sin(yaw));
  (u.up!.value as ThreeNamespace.Vector3).crossVectors(right, forward).normalize();
}

function planetTexture(intro: PlanetIntro): ThreeNamespace.Texture | null {
  if (!intro.customSrc) return currentSphere()?.material.map ?? null;
  const THREE = core.THREE;
  if (!THREE) return null;
  if (!customTexture || customTexture.src !== intro.customSrc) {
    const record: { src: string; texture: ThreeNamespace.Texture | null } = { src: intro.customSrc, texture: null };
    customTexture = record;
    new THREE.TextureLoader().load(intro.customSrc, (texture) => {
      texture.colorSpace = THREE.SRGBColorSpace;
      record.texture = texture;
    });
  }
  return customTexture.texture;
}

/** Draws the planet frame; false when there is nothing to draw (the normal view is drawn instead). */
export function renderPlanetIntro(): boolean {
  const intro = planetIntro;
  if (!intro || isVrActive() || !core.renderer) return false;
  const texture = planetTexture(intro);
  if (!texture) return false;
  const planet = ensurePlanetPass();
  if (!planet) return false;
  const u = planet.material.uniforms;
  const stage = byId('stage');
  u.map!.value = texture;
  u.aspect!.value = (stage?.clientWidth ?? 1) / Math.max(1, stage?.clientHeight ?? 1);
  if (intro.phase === 'planet') {
    u.projection!.value = 1;
    u.scale!.value = intro.scale || PLANET_SCALE;
    setPlanetView(view.yaw, -90);
  } else {
    const t = Math.min(1, (performance.now() - intro.startedAt) / intro.durationMs);
    const e = easeInOutCubic(t);
    u.projection!.value = 1 - e;
    u.scale!.value = Math.exp(Math.log(intro.from.scale) + (Math.log(intro.to.scale) - Math.log(intro.from.scale)) * e);
    setPlanetView(intro.from.yaw + (intro.to.yaw - intro.from.yaw) * e, intro.from.pitch + (intro.to.pitch - intro.from.pitch) * e);
    if (t >= 1) {
      planetIntro = null;
      intro.onDone();
      return false;
    }
  }
  core.renderer.render(planet.scene, planet.camera);
  return true;
}

/** The end yaw of the unfold: a quarter turn, then the short way to the start yaw (same direction). */
export function unfoldEndYaw(fromYaw: number, targetYaw: number): number {
  return fromYaw + 90 + shortestYawDelta(fromYaw + 90, targetYaw);
}

/** Unrolls the planet into the active scene's starting view, then calls back. */
export function unfoldPlanetIntro(callback: () => void): void {
  const intro = planetIntro;
  if (!intro || !currentSphere() || runtimeFlags.prefersReducedMotion) {
    planetIntro = null;
    callback();
    return;
  }
  const initial = sceneState.activeScene?.initialView ?? { yaw: 0, pitch: 0, fov: 75 };
  const targetYaw = typeof initial.yaw === 'number' && Number.isFinite(initial.yaw) ? initial.yaw : 0;
  const targetPitch = normalisedPitch(initial.pitch);
  const targetFov = normalisedFov(initial.fov);
  const fromScale = intro.phase === 'planet' ? intro.scale || PLANET_SCALE : PLANET_SCALE;
  planetIntro = {
    phase: 'unfold',
    from: { yaw: view.yaw, pitch: -90, scale: fromScale },
    to: { yaw: unfoldEndYaw(view.yaw, targetYaw), pitch: targetPitch, scale: Math.tan(((clamp(targetFov, 38, 95) / 2) * Math.PI) / 180) },
    startedAt: performance.now(),
    durationMs: PLANET_UNFOLD_MS,
    customSrc: intro.customSrc,
    onDone: () => {
      view.yaw = targetYaw;
      view.pitch = targetPitch;
      view.fov = targetFov;
      updateCamera();
      callback();
    },
  };
}
