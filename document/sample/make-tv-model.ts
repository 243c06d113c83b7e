// Builds the sample tour's exploded flat-panel television as binary glTF (qled-tv-exploded.glb).
//
// Run with:  npx tsx document/sample/make-tv-model.ts
// then:      npx tsx document/sample/embed-model.ts   (refreshes the generated data-URL module)
//
// Every part is one node whose glTF extras carry `label` (the part's name) and `layerIndex` (its place
// in the exploded view, counting from the back). All part nodes sit at x = 0, y = 0 and differ only in
// depth (z), so the explode axis is the depth axis and the layers fan out towards the viewer. Parts
// made of several pieces are groups; their pieces carry no extras.

import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as THREE from 'three';
import { GLTFExporter } from 'three/examples/jsm/exporters/GLTFExporter.js';
import { RoundedBoxGeometry } from 'three/examples/jsm/geometries/RoundedBoxGeometry.js';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';

// GLTFExporter reads its output through FileReader, which Node does not have.
class NodeFileReader {
  result: ArrayBuffer | string | null = null;
  onloadend: (() => void) | null = null;
  readAsArrayBuffer(blob: Blob): void {
    void blob.arrayBuffer().then((buffer) => {
      this.result = buffer;
      this.onloadend?.();
    });
  }
  readAsDataURL(blob: Blob): void {
    void blob.arrayBuffer().then((buffer) => {
      this.result = `data:${blob.type || 'application/octet-stream'};base64,${Buffer.from(buffer).toString('base64')}`;
      this.onloadend?.();
    });
  }
}
(globalThis as unknown as { FileReader: unknown }).FileReader ??= NodeFileReader;

const WIDTH = 1.6;
const HEIGHT = 0.92;

function material(color: string, options: Partial<THREE.MeshStandardMaterialParameters> = {}): THREE.MeshStandardMaterial {
  return new THREE.MeshStandardMaterial({ color, roughness: 0.5, metalness: 0.1, ...options });
}

function film(color: string, opacity: number, options: Partial<THREE.MeshStandardMaterialParameters> = {}): THREE.MeshStandardMaterial {
  return material(color, { transparent: true, opacity, roughness: 0.25, side: THREE.DoubleSide, ...options });
}

function box(w: number, h: number, d: number, x = 0, y = 0, z = 0): THREE.BufferGeometry {
  return new THREE.BoxGeometry(w, h, d).translate(x, y, z);
}

function mesh(name: string, geometry: THREE.BufferGeometry, mat: THREE.Material): THREE.Mesh {
  // No part is textured: texture coordinates would only add weight to the file.
  geometry.deleteAttribute('uv');
  const m = new THREE.Mesh(geometry, mat);
  m.name = name;
  return m;
}

function part(label: string, layerIndex: number, z: number, ...pieces: THREE.Object3D[]): THREE.Object3D {
  const node = pieces.length === 1 ? pieces[0] : new THREE.Group();
  if (node !== pieces[0]) node.add(...pieces);
  node.name = label;
  node.userData = { label, layerIndex };
  node.position.set(0, 0, z);
  return node;
}

/** The picture on the screen: a plane whose vertex colours make a dusk gradient with a warm glow. */
function displayPicture(w: number, h: number, z: number): THREE.BufferGeometry {
  const geometry = new THREE.PlaneGeometry(w, h, 16, 9).translate(0, 0, z);
  const position = geometry.getAttribute('position');
  const colors = new Float32Array(position.count * 3);
  const top = new THREE.Color('#1e1b4b');
  const middle = new THREE.Color('#7c3aed');
  const glow = new THREE.Color('#f59e0b');
  const c = new THREE.Color();
  for (let i = 0; i < position.count; i += 1) {
    const u = position.getX(i) / w + 0.5;
    const v = position.getY(i) / h + 0.5;
    c.copy(top).lerp(middle, Math.min(1, (1 - v) * 1.2));
    const d = Math.hypot(u - 0.62, (v - 0.3) * 0.8);
    c.lerp(glow, Math.max(0, 0.85 - d * 2.2));
    colors.set([c.r, c.g, c.b], i * 3);
  }
  geometry.setAttribute('color', new THREE.BufferAttribute(colors, 3));
  return geometry;
}

function buildTelevision(): THREE.Group {
  const tv = new THREE.Group();
  tv.name = 'QLED TV';
  const parts: THREE.Object3D[] = [];

  // 0 Stand: a pedestal foot and a neck behind the lower middle of the set.
  const metal = material('#9ca3af', { metalness: 0.85, roughness: 0.3 });
  parts.push(
    part(
      'Stand',
      0,
      -0.11,
      mesh('Stand Foot', box(0.56, 0.025, 0.26, 0, -0.6, 0.04), metal),
      mesh('Stand Neck', box(0.1, 0.2, 0.025, 0, -0.5, 0), metal),
    ),
  );

  // 1 Back Cover with its raised middle housing.
  const shell = material('#1f2937', { roughness: 0.65 });
  parts.push(
    part(
      'Back Cover',
      1,
      -0.075,
      mesh('Back Shell', new RoundedBoxGeometry(WIDTH, HEIGHT, 0.02, 1, 0.008), shell),
      mesh('Back Housing', box(0.9, 0.5, 0.03, 0, -0.08, -0.02), shell),
    ),
  );

  // 2 Power Supply Board (left) with capacitors and a transformer.
  const pcbDark = material('#14532d', { roughness: 0.7 });
  const capacitor = material('#1e3a8a', { metalness: 0.4, roughness: 0.35 });
  const capacitors = mergeGeometries(
    [
      [-0.5, -0.02],
      [-0.44, -0.02],
      [-0.38, -0.02],
      [-0.5, -0.12],
    ].map(([x, y]) => new THREE.CylinderGeometry(0.022, 0.022, 0.05, 12).rotateX(Math.PI / 2).translate(x, y, 0.028)),
  );
  parts.push(
    part(
      'Power Supply Board',
      2,
      -0.05,
      mesh('PSU Circuit Board', box(0.42, 0.3, 0.006, -0.38, -0.08, 0), pcbDark),
      mesh('PSU Capacitors', capacitors, capacitor),
      mesh('PSU Transformer', box(0.09, 0.08, 0.05, -0.25, -0.14, 0.028), material('#b45309', { metalness: 0.5 })),
    ),
  );

  // 3 Main Board (right) with its processor and memory chips.
  const chip = material('#111827', { roughness: 0.4 });
  const chips = mergeGeometries([
    box(0.1, 0.1, 0.012, 0.36, -0.06, 0.009),
    box(0.05, 0.03, 0.01, 0.46, -0.02, 0.008),
    box(0.05, 0.03, 0.01, 0.46, -0.07, 0.008),
    box(0.06, 0.04, 0.01, 0.28, -0.17, 0.008),
  ]);
  parts.push(
    part(
      'Main Board',
      3,
      -0.04,
      mesh('Main Circuit Board', box(0.38, 0.26, 0.006, 0.38, -0.1, 0), material('#15803d', { roughness: 0.6 })),
      mesh('Main Board Chips', chips, chip),
      mesh('Processor Heat Sink', box(0.07, 0.07, 0.02, 0.36, -0.06, 0.025), material('#cbd5e1', { metalness: 0.9, roughness: 0.25 })),
    ),
  );

  // 4 LED Backlight Array: a white tray with rows of warm LEDs.
  const leds: THREE.BufferGeometry[] = [];
  for (let row = 0; row < 5; row += 1) {
    for (let col = 0; col < 10; col += 1) {
      leds.push(new THREE.PlaneGeometry(0.045, 0.045).translate(-0.657 + col * 0.146, -0.32 + row * 0.16, 0.005));
    }
  }
  parts.push(
    part(
      'LED Backlight Array',
      4,
      -0.03,
      mesh('Backlight Tray', box(WIDTH - 0.06, HEIGHT - 0.06, 0.006), material('#e5e7eb', { roughness: 0.8 })),
      mesh('LEDs', mergeGeometries(leds), material('#fef3c7', { emissive: '#fde68a', emissiveIntensity: 1.2 })),
    ),
  );

  // 5…11 The optical stack, back to front.
  const sheet = (t: number) => box(WIDTH - 0.08, HEIGHT - 0.08, t);
  parts.push(part('Reflector Sheet', 5, -0.018, mesh('Reflector Sheet', sheet(0.002), material('#cbd5e1', { metalness: 0.35, roughness: 0.2 }))));
  parts.push(part('Light Guide Plate', 6, -0.01, mesh('Light Guide Plate', sheet(0.01), film('#a5f3fc', 0.45))));
  parts.push(part('Diffuser Plate', 7, -0.002, mesh('Diffuser Plate', sheet(0.004), film('#f8fafc', 0.7, { roughness: 0.9 }))));
  parts.push(
    part('Quantum Dot Film', 8, 0.006, mesh('Quantum Dot Film', sheet(0.002), film('#a855f7', 0.55, { emissive: '#7c3aed', emissiveIntensity: 0.35 }))),
  );
  parts.push(
    part(
      'LCD Panel',
      9,
      0.014,
      mesh('LCD Cell', sheet(0.006), material('#0f172a', { roughness: 0.3, metalness: 0.2 })),
      mesh('Display Picture', displayPicture(WIDTH - 0.1, HEIGHT - 0.1, 0.0032), material('#ffffff', { vertexColors: true, roughness: 0.35 })),
      mesh('Panel Driver Strip', box(1.2, 0.035, 0.004, 0, (HEIGHT - 0.08) / 2 + 0.015, 0), material('#ca8a04', { metalness: 0.7 })),
    ),
  );
  parts.push(part('Polarizer Film', 10, 0.022, mesh('Polarizer Film', sheet(0.002), film('#1e293b', 0.3))));
  parts.push(
    part('Front Glass', 11, 0.03, mesh('Front Glass', box(WIDTH - 0.03, HEIGHT - 0.03, 0.004), film('#bfdbfe', 0.16, { roughness: 0.05, metalness: 0.3 }))),
  );

  // 12 Bezel: a slim frame around the front.
  const b = 0.022;
  const bezel = mergeGeometries([
    box(WIDTH, b, 0.02, 0, HEIGHT / 2 - b / 2, 0),
    box(WIDTH, b * 1.6, 0.02, 0, -HEIGHT / 2 + (b * 1.6) / 2, 0),
    box(b, HEIGHT, 0.02, -WIDTH / 2 + b / 2, 0, 0),
    box(b, HEIGHT, 0.02, WIDTH / 2 - b / 2, 0, 0),
  ]);
  parts.push(part('Bezel Frame', 12, 0.04, mesh('Bezel Frame', bezel, material('#0b0f19', { metalness: 0.6, roughness: 0.35 }))));

  tv.add(...parts);
  return tv;
}

export async function makeTelevisionGlb(): Promise<Uint8Array> {
  const scene = new THREE.Scene();
  scene.add(buildTelevision());
  const exporter = new GLTFExporter();
  const result = await exporter.parseAsync(scene, { binary: true });
  if (!(result instanceof ArrayBuffer)) throw new Error('GLTFExporter did not return binary glTF');
  return new Uint8Array(result);
}

const here = dirname(fileURLToPath(import.meta.url));
export const MODEL_FILE = join(here, 'qled-tv-exploded.glb');

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const bytes = await makeTelevisionGlb();
  writeFileSync(MODEL_FILE, bytes);
  console.log(`wrote ${MODEL_FILE} (${bytes.byteLength} bytes)`);
}
