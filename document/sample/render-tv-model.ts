// Renders the sample television model in headless Chromium (software WebGL) to PNG files, assembled
// and exploded, to look at after changing make-tv-model.ts.
//
// Run with:  npx tsx document/sample/render-tv-model.ts [output folder]   (default: a temporary folder)

import { copyFileSync, mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..', '..');
const three = join(root, 'node_modules', 'three');

const PAGE = `<!doctype html><html><body style="margin:0;background:#111827">
<canvas id="c" width="900" height="560"></canvas>
<script type="importmap">{"imports":{"three":"./build/three.module.js"}}</script>
<script type="module">
import * as THREE from 'three';
import { GLTFLoader } from './jsm/loaders/GLTFLoader.js';
const exploded = new URLSearchParams(location.search).get('exploded') === '1';
const renderer = new THREE.WebGLRenderer({ canvas: document.getElementById('c'), antialias: true });
renderer.setClearColor('#111827');
const scene = new THREE.Scene();
const camera = new THREE.PerspectiveCamera(42, 900 / 560, 0.01, 100);
scene.add(new THREE.HemisphereLight('#ffffff', '#334155', 1.8));
const key = new THREE.DirectionalLight('#ffffff', 2.4); key.position.set(3, 4, 5); scene.add(key);
const fill = new THREE.DirectionalLight('#ffffff', 0.7); fill.position.set(-4, 2, -3); scene.add(fill);
const root = new THREE.Group(); scene.add(root);
const gltf = await new GLTFLoader().loadAsync('./model.glb');
const model = gltf.scene;
const box = new THREE.Box3().setFromObject(model);
const size = box.getSize(new THREE.Vector3()); const centre = box.getCenter(new THREE.Vector3());
const largest = Math.max(size.x, size.y, size.z) || 1; const fit = 2.4 / largest;
model.scale.setScalar(fit); model.position.copy(centre).multiplyScalar(-fit); root.add(model);
const parts = model.children[0].children.filter((c) => typeof c.userData.layerIndex === 'number');
const mean = parts.reduce((s, p) => s + p.userData.layerIndex, 0) / parts.length;
const labels = parts.map((p) => p.userData.layerIndex + ':' + p.userData.label);
if (exploded) for (const p of parts) p.position.z += (p.userData.layerIndex - mean) * 0.16 * largest;
root.rotation.set(0.25, exploded ? -0.95 : -0.45, 0);
camera.position.set(0, 0.35, exploded ? 6 : 3.4); camera.lookAt(0, 0, 0);
renderer.render(scene, camera);
document.title = 'ready ' + labels.join(',');
</script></body></html>`;

const out = process.argv[2] ?? mkdtempSync(join(tmpdir(), 'tv-model-'));
const site = mkdtempSync(join(tmpdir(), 'tv-site-'));
mkdirSync(join(site, 'build'));
mkdirSync(join(site, 'jsm', 'loaders'), { recursive: true });
mkdirSync(join(site, 'jsm', 'utils'), { recursive: true });
copyFileSync(join(three, 'build', 'three.module.js'), join(site, 'build', 'three.module.js'));
copyFileSync(join(three, 'examples', 'jsm', 'loaders', 'GLTFLoader.js'), join(site, 'jsm', 'loaders', 'GLTFLoader.js'));
copyFileSync(join(three, 'examples', 'jsm', 'utils', 'BufferGeometryUtils.js'), join(site, 'jsm', 'utils', 'BufferGeometryUtils.js'));
copyFileSync(join(here, 'qled-tv-exploded.glb'), join(site, 'model.glb'));
writeFileSync(join(site, 'index.html'), PAGE);

const types: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.glb': 'model/gltf-binary' };
const server = createServer((req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
  try {
    const body = readFileSync(join(site, path === '/' ? 'index.html' : path));
    res.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' }).end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
const port = (server.address() as AddressInfo).port;
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--disable-gpu'],
});
try {
  const page = await browser.newPage({ viewport: { width: 900, height: 560 } });
  for (const exploded of [false, true]) {
    await page.goto(`http://127.0.0.1:${port}/index.html?exploded=${exploded ? 1 : 0}`);
    await page.waitForFunction(() => document.title.startsWith('ready'), undefined, { timeout: 60000 });
    const file = join(out, exploded ? 'tv-exploded.png' : 'tv-assembled.png');
    await page.screenshot({ path: file });
    console.log(file, (await page.title()).slice(6));
  }
} finally {
  await browser.close();
  server.close();
}
