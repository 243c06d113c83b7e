// The model view's three.js side: one renderer, camera, lights and orbit control per view; the model
// loaded once per source (and copied for each view), fitted into the same space, exploded along its
// layers and probed for the part under the pointer.

import * as THREE from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { collectExplodeEntries, explodeOffsets, findPartLabel } from '../../model.ts';

/** The model's largest side is scaled to this many units. */
export const MODEL_FIT_SIZE = 2.25;

const loaded = new Map<string, Promise<THREE.Object3D>>();

/** The model of a source, loaded once; every caller gets its own deep copy. */
function loadModel(source: string): Promise<THREE.Object3D> {
  let model = loaded.get(source);
  if (!model) {
    model = new GLTFLoader().loadAsync(source).then((gltf) => gltf.scene);
    model.catch(() => loaded.delete(source));
    loaded.set(source, model);
  }
  return model.then((scene) => scene.clone(true));
}

interface Part {
  node: THREE.Object3D;
  base: THREE.Vector3;
  offset: THREE.Vector3;
}

export interface ModelStageEvents {
  /** After a load: whether the model has parts to explode (false when it failed). */
  onLoaded: (explodable: boolean, failed: boolean) => void;
  /** The part under the pointer while exploded, in page-relative pixels, or null. */
  onHover: (hover: { label: string; x: number; y: number } | null) => void;
}

export class ModelStage {
  private readonly renderer: THREE.WebGLRenderer;
  private readonly scene = new THREE.Scene();
  private readonly camera = new THREE.PerspectiveCamera(42, 1, 0.01, 100);
  private readonly controls: OrbitControls;
  private readonly holder = new THREE.Group();
  private readonly raycaster = new THREE.Raycaster();
  private readonly resize: ResizeObserver;
  private parts: Part[] = [];
  private exploded = false;
  private frame = 0;
  private last = performance.now();
  private source = '';
  private disposed = false;

  constructor(
    private readonly host: HTMLElement,
    private readonly compact: boolean,
    private readonly events: ModelStageEvents,
  ) {
    this.renderer = new THREE.WebGLRenderer({ antialias: true });
    this.renderer.setPixelRatio(Math.min(1.5, Math.max(1, window.devicePixelRatio || 1)));
    this.renderer.setClearColor('#111827');
    host.appendChild(this.renderer.domElement);
    this.scene.add(new THREE.AmbientLight(0xffffff, 0.9));
    const key = new THREE.DirectionalLight(0xffffff, 1.25);
    key.position.set(3, 4, 5);
    const fill = new THREE.DirectionalLight(0xffffff, 0.45);
    fill.position.set(-4, 2, -3);
    this.scene.add(key, fill, this.holder);
    this.camera.position.set(0, 0.7, 3.2);
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.enableDamping = true;
    this.controls.enablePan = false;
    this.controls.minDistance = 0.8;
    this.controls.maxDistance = 8;
    this.controls.autoRotateSpeed = compact ? 1.2 : 0.65;
    this.updateAutoRotate();
    this.resize = new ResizeObserver(() => this.fit());
    this.resize.observe(host);
    this.fit();
    this.renderer.domElement.addEventListener('pointermove', this.onPointerMove);
    this.renderer.domElement.addEventListener('pointerleave', this.onPointerLeave);
    this.renderer.setAnimationLoop(this.tick);
  }

  async load(source: string): Promise<void> {
    this.source = source;
    this.clearModel();
    let model: THREE.Object3D;
    try {
      model = await loadModel(source);
    } catch {
      if (this.source === source && !this.disposed) this.events.onLoaded(false, true);
      return;
    }
    if (this.source !== source || this.disposed) return;
    const box = new THREE.Box3().setFromObject(model);
    const size = box.getSize(new THREE.Vector3());
    const centre = box.getCenter(new THREE.Vector3());
    const largest = Math.max(size.x, size.y, size.z);
    const scale = largest > 0 ? MODEL_FIT_SIZE / largest : 1;
    model.scale.setScalar(scale);
    model.position.copy(centre).multiplyScalar(-scale);
    this.holder.add(model);
    const entries = collectExplodeEntries(model);
    const offsets = explodeOffsets(
      entries.map((e) => ({ layerIndex: e.layerIndex, position: e.node.position })),
      size,
    );
    this.parts = entries.map((e, i) => ({ node: e.node, base: e.node.position.clone(), offset: new THREE.Vector3(offsets[i].x, offsets[i].y, offsets[i].z) }));
    this.events.onLoaded(this.parts.length > 0, false);
  }

  setExploded(exploded: boolean): void {
    this.exploded = exploded;
    this.updateAutoRotate();
    if (!exploded) this.events.onHover(null);
  }

  dispose(): void {
    this.disposed = true;
    this.renderer.setAnimationLoop(null);
    this.resize.disconnect();
    this.controls.dispose();
    this.clearModel();
    this.renderer.domElement.removeEventListener('pointermove', this.onPointerMove);
    this.renderer.domElement.removeEventListener('pointerleave', this.onPointerLeave);
    this.renderer.dispose();
    this.renderer.domElement.remove();
  }

  private updateAutoRotate(): void {
    this.controls.autoRotate = this.compact || !this.exploded;
  }

  private clearModel(): void {
    this.parts = [];
    for (const child of [...this.holder.children]) {
      this.holder.remove(child);
      child.traverse((o) => {
        const mesh = o as THREE.Mesh;
        mesh.geometry?.dispose();
      });
    }
  }

  private fit(): void {
    const width = Math.max(1, this.host.clientWidth);
    const height = Math.max(1, this.host.clientHeight);
    this.renderer.setSize(width, height, false);
    this.renderer.domElement.style.width = '100%';
    this.renderer.domElement.style.height = '100%';
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
  }

  private tick = (): void => {
    const now = performance.now();
    const seconds = Math.min(0.1, (now - this.last) / 1000);
    this.last = now;
    const step = Math.min(6 * seconds, 1);
    const amount = this.exploded ? 1 : 0;
    for (const part of this.parts) {
      const target = part.base.clone().addScaledVector(part.offset, amount);
      part.node.position.lerp(target, step);
    }
    this.controls.update();
    this.renderer.render(this.scene, this.camera);
    this.frame += 1;
  };

  /** Frames drawn so far (for checks that the view is alive). */
  get frames(): number {
    return this.frame;
  }

  private onPointerMove = (event: PointerEvent): void => {
    if (!this.exploded || this.compact) return;
    const rect = this.renderer.domElement.getBoundingClientRect();
    const pointer = new THREE.Vector2(((event.clientX - rect.left) / rect.width) * 2 - 1, -((event.clientY - rect.top) / rect.height) * 2 + 1);
    this.raycaster.setFromCamera(pointer, this.camera);
    const hit = this.raycaster.intersectObject(this.holder, true)[0];
    const label = hit ? findPartLabel(hit.object) : undefined;
    this.events.onHover(label ? { label, x: event.clientX - rect.left, y: event.clientY - rect.top } : null);
  };

  private onPointerLeave = (): void => this.events.onHover(null);
}
