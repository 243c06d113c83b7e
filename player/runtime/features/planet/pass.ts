// The planet pass: one full-screen quad whose shader draws an equirectangular picture as a
// stereographic "little planet" seen along a direction.

import type { Three, ThreeNamespace } from '../../core/three.ts';

/** How much of the picture the planet shows before it unrolls. */
export const PLANET_SCALE = 2.4;

// A ShaderMaterial gets no common chunk, so the shader names its own constants.
const FRAGMENT_SHADER = `
const float PLANET_PI = 3.141592653589793;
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
  float u = fract(atan(world.z, world.x) / (2.0 * PLANET_PI) + 1.0);
  float v = 1.0 - acos(clamp(world.y, -1.0, 1.0)) / PLANET_PI;
  gl_FragColor = texture2D(map, vec2(u, v));
  #include <colorspace_fragment>
}`;

const VERTEX_SHADER = `
varying vec2 vUv;
void main() {
  vUv = uv;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
}`;

export interface PlanetPass {
  scene: ThreeNamespace.Scene;
  camera: ThreeNamespace.OrthographicCamera;
  material: ThreeNamespace.ShaderMaterial;
}

export function createPlanetPass(THREE: Three): PlanetPass {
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
export function setPlanetView(pass: PlanetPass, yawDeg: number, pitchDeg: number): void {
  const yaw = (yawDeg * Math.PI) / 180;
  const pitch = (pitchDeg * Math.PI) / 180;
  const u = pass.material.uniforms;
  const forward = (u.forward!.value as ThreeNamespace.Vector3).set(Math.sin(yaw) * Math.cos(pitch), Math.sin(pitch), -Math.cos(yaw) * Math.cos(pitch));
  const right = (u.right!.value as ThreeNamespace.Vector3).set(Math.cos(yaw), 0, Math.sin(yaw));
  (u.up!.value as ThreeNamespace.Vector3).crossVectors(right, forward).normalize();
}

