// The model stage: a glTF model on its own small WebGL canvas that the visitor turns by dragging,
// zooms with the wheel or buttons, shows full screen, and pulls apart into its labelled layers. It runs
// its own animation-frame loop until `cleanupModel`, which it leaves on the stage element together with
// `vrSyncHooks` (read by a synchronising plug-in).

import type * as ThreeNamespace from 'three';
import { collectExplodeEntries, findPartLabel } from '../../../../../document/index.ts';
import { createElement, setButtonLabel } from '../../../core/dom.ts';
import { modelIcons } from './icons.ts';
import { clampDistance, clampPitch, explodeOffsets, fitTransform } from './layout.ts';
import { getModelRuntime, type ModelRuntime } from './runtime.ts';

export interface ModelSyncState {
  rotationX: number;
  rotationY: number;
  zoom: number;
  exploded: boolean;
  fullscreen: boolean;
}

export interface ModelSyncHooks {
  getState(): ModelSyncState;
  setRotation(x: unknown, y: unknown): void;
  setZoom(z: unknown): void;
  setExploded(value: boolean): void;
  setFullscreen(value: boolean): void;
}

export interface ModelStageElement extends HTMLElement {
  cleanupModel?: () => void;
  vrSyncHooks?: ModelSyncHooks;
}

export interface ModelStageOptions {
  /** Turns the model slowly while nobody handles it (default true). */
  autoRotate?: boolean;
  /** Turns the panel around the stage into a layer over the tour (or back), for "Full screen". */
  setPanelFullscreen?(on: boolean): void;
}

/** A touch screen: there is no wheel to zoom with. */
function coarsePointer(): boolean {
  return typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;
}

/** The model's picture, named for assistive technology. */
function modelCanvas(label: string): HTMLCanvasElement {
  const canvas = createElement('canvas', 'model-canvas');
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', label);
  return canvas;
}

export const MODEL_TEXTS = {
  fullscreen: 'Full screen',
  cancel: 'Cancel',
  hint: 'Drag to rotate, scroll to zoom',
  touchHint: 'Drag to rotate, tap + or − to zoom',
  explode: 'Show exploded view',
  assemble: 'Show assembled view',
  partHint: 'Hover over a part to see its name',
  zoomIn: 'Zoom in',
  zoomOut: 'Zoom out',
  loadFailed: 'Could not load this 3D model from the export package.',
  startFailed: 'Could not start the 3D viewer in this browser.',
} as const;

const BACKGROUND = 0x111827;
const CAMERA_START = { x: 0, y: 0.35, z: 3.4 };
const YAW_PER_PIXEL = 0.01;
const PITCH_PER_PIXEL = 0.008;
const WHEEL_STEP = 0.25;
const BUTTON_STEP = 0.4;
const AUTO_TURN = 0.006;
/** Share of the remaining way a layer moves toward its place each frame. */
const LAYER_EASING = 0.12;
const TOOLTIP_GAP = 14;

interface StageControls {
  canvas: HTMLCanvasElement;
  fullscreen: HTMLButtonElement;
  explodeBlock: HTMLElement;
  explodeToggle: HTMLButtonElement;
  explodeHint: HTMLElement;
  tooltip: HTMLElement;
  zoomIn: HTMLButtonElement;
  zoomOut: HTMLButtonElement;
}

function button(className: string, text: string, html?: string): HTMLButtonElement {
  const element = createElement('button', className, html ? undefined : text);
  element.type = 'button';
  if (html) {
    element.innerHTML = html;
    setButtonLabel(element, text);
  }
  return element;
}

function fillStage(stage: HTMLElement): StageControls {
  const controls: StageControls = {
    canvas: modelCanvas(stage.getAttribute('aria-label') || '3D view'),
    fullscreen: button('model-fullscreen', MODEL_TEXTS.fullscreen),
    explodeBlock: createElement('div', 'model-explode'),
    explodeToggle: button('model-explode-toggle', MODEL_TEXTS.explode),
    explodeHint: createElement('span', 'model-explode-hint', MODEL_TEXTS.partHint),
    tooltip: createElement('div', 'model-part-tooltip'),
    zoomIn: button('model-zoom-in', MODEL_TEXTS.zoomIn, modelIcons.zoomIn),
    zoomOut: button('model-zoom-out', MODEL_TEXTS.zoomOut, modelIcons.zoomOut),
  };
  controls.explodeBlock.hidden = true;
  controls.explodeHint.hidden = true;
  controls.tooltip.hidden = true;
  controls.explodeBlock.append(controls.explodeToggle, controls.explodeHint);
  const zoom = createElement('div', 'model-zoom');
  zoom.append(controls.zoomIn, controls.zoomOut);
  stage.replaceChildren(
    controls.canvas,
    controls.fullscreen,
    createElement('div', 'model-hint', coarsePointer() ? MODEL_TEXTS.touchHint : MODEL_TEXTS.hint),
    controls.explodeBlock,
    controls.tooltip,
    zoom,
  );
  return controls;
}

function showEmpty(stage: HTMLElement, text: string): void {
  stage.replaceChildren(createElement('div', 'model-empty', text));
}

/** Frees what a loaded model holds on the graphics card. */
function disposeObject(root: ThreeNamespace.Object3D): void {
  root.traverse((node) => {
    const mesh = node as ThreeNamespace.Mesh;
    mesh.geometry?.dispose();
    const materials = Array.isArray(mesh.material) ? mesh.material : mesh.material ? [mesh.material] : [];
    for (const material of materials) {
      for (const value of Object.values(material)) {
        if (value && typeof value === 'object' && (value as ThreeNamespace.Texture).isTexture) (value as ThreeNamespace.Texture).dispose();
      }
      material.dispose();
    }
  });
}

interface Layer {
  node: ThreeNamespace.Object3D;
  base: ThreeNamespace.Vector3;
  offset: ThreeNamespace.Vector3;
}

/** Renders a glTF model into the stage. Resolves once the model is shown or its failure text is. */
export async function renderModelStage(element: ModelStageElement | null, url: string, options: ModelStageOptions = {}): Promise<void> {
  if (!element || !url) return;
  const stage = element;
  stage.cleanupModel?.();
  if (stage.classList.contains('fullscreen')) options.setPanelFullscreen?.(false);
  stage.classList.remove('fullscreen');
  const controls = fillStage(stage);
  const listeners = new AbortController();
  let frameRequest = 0;
  let cleanedUp = false;
  let renderer: ThreeNamespace.WebGLRenderer | null = null;
  let model: ThreeNamespace.Object3D | null = null;

  const cleanupModel = (): void => {
    if (cleanedUp) return;
    cleanedUp = true;
    cancelAnimationFrame(frameRequest);
    listeners.abort();
    if (stage.cleanupModel === cleanupModel) delete stage.cleanupModel;
    delete stage.vrSyncHooks;
    if (stage.classList.contains('fullscreen')) {
      stage.classList.remove('fullscreen');
      options.setPanelFullscreen?.(false);
    }
    if (model) disposeObject(model);
    renderer?.dispose();
    renderer?.forceContextLoss();
  };
  stage.cleanupModel = cleanupModel;

  let runtime: ModelRuntime;
  try {
    runtime = await getModelRuntime();
    if (cleanedUp) return;
    renderer = new runtime.THREE.WebGLRenderer({ canvas: controls.canvas, antialias: true });
  } catch (error) {
    console.error('The 3D viewer could not start', error);
    if (!cleanedUp) showEmpty(stage, MODEL_TEXTS.startFailed);
    return;
  }
  const { THREE, GLTFLoader } = runtime;
  renderer.setClearColor(BACKGROUND, 1);
  renderer.outputColorSpace = THREE.SRGBColorSpace;
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 1.5));
  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(42, 1, 0.01, 100);
  camera.position.set(CAMERA_START.x, CAMERA_START.y, CAMERA_START.z);
  camera.lookAt(0, 0, 0);
  scene.add(new THREE.HemisphereLight(0xffffff, 0x334155, 1.8));
  const key = new THREE.DirectionalLight(0xffffff, 2.4);
  key.position.set(3, 4, 5);
  const fill = new THREE.DirectionalLight(0xffffff, 0.7);
  fill.position.set(-4, 2, -3);
  const root = new THREE.Group();
  scene.add(key, fill, root);

  const autoRotate = options.autoRotate !== false;
  const raycaster = new THREE.Raycaster();
  const pointer = new THREE.Vector2();
  let layers: Layer[] = [];
  let exploded = false;
  let drag: { id: number; x: number; y: number; yaw: number; pitch: number } | null = null;
  const on = <K extends keyof HTMLElementEventMap>(target: HTMLElement, type: K, handler: (event: HTMLElementEventMap[K]) => void, passive = true) =>
    target.addEventListener(type, handler, { signal: listeners.signal, passive });

  const setDistance = (distance: number) => {
    camera.position.setLength(clampDistance(distance));
    camera.lookAt(0, 0, 0);
  };
  const isFullscreen = () => stage.classList.contains('fullscreen');
  const setFullscreen = (value: boolean) => {
    stage.classList.toggle('fullscreen', value);
    options.setPanelFullscreen?.(value);
    controls.fullscreen.textContent = value ? MODEL_TEXTS.cancel : MODEL_TEXTS.fullscreen;
    resize();
  };
  const setExploded = (value: boolean) => {
    exploded = value;
    controls.explodeToggle.textContent = value ? MODEL_TEXTS.assemble : MODEL_TEXTS.explode;
    controls.explodeHint.hidden = !value;
    if (!value) controls.tooltip.hidden = true;
  };
  const resize = () => {
    if (!renderer) return;
    const width = Math.max(1, stage.clientWidth);
    const height = Math.max(1, stage.clientHeight);
    const size = renderer.getSize(new THREE.Vector2());
    if (size.x === width && size.y === height) return;
    renderer.setSize(width, height, false);
    camera.aspect = width / height;
    camera.updateProjectionMatrix();
  };

  on(controls.canvas, 'pointerdown', (event) => {
    drag = { id: event.pointerId, x: event.clientX, y: event.clientY, yaw: root.rotation.y, pitch: root.rotation.x };
    controls.canvas.setPointerCapture?.(event.pointerId);
    controls.tooltip.hidden = true;
  });
  on(controls.canvas, 'pointermove', (event) => {
    if (drag && event.pointerId === drag.id) {
      root.rotation.y = drag.yaw + (event.clientX - drag.x) * YAW_PER_PIXEL;
      root.rotation.x = clampPitch(drag.pitch + (event.clientY - drag.y) * PITCH_PER_PIXEL);
    } else if (!drag) {
      showPartName(event);
    }
  });
  const endDrag = (event: PointerEvent) => {
    if (drag && event.pointerId === drag.id) drag = null;
  };
  on(controls.canvas, 'pointerup', endDrag);
  on(controls.canvas, 'pointercancel', endDrag);
  on(controls.canvas, 'pointerleave', () => (controls.tooltip.hidden = true));
  on(
    controls.canvas,
    'wheel',
    (event) => {
      event.preventDefault();
      setDistance(camera.position.length() + Math.sign(event.deltaY) * WHEEL_STEP);
    },
    false,
  );
  const onButton = (target: HTMLButtonElement, action: () => void) =>
    on(target, 'click', (event) => {
      event.stopPropagation();
      action();
    });
  onButton(controls.zoomIn, () => setDistance(camera.position.length() - BUTTON_STEP));
  onButton(controls.zoomOut, () => setDistance(camera.position.length() + BUTTON_STEP));
  onButton(controls.fullscreen, () => setFullscreen(!isFullscreen()));
  onButton(controls.explodeToggle, () => setExploded(!exploded));

  function showPartName(event: PointerEvent): void {
    if (!exploded || layers.length < 2 || !model) return;
    const bounds = controls.canvas.getBoundingClientRect();
    pointer.set(((event.clientX - bounds.left) / bounds.width) * 2 - 1, -((event.clientY - bounds.top) / bounds.height) * 2 + 1);
    raycaster.setFromCamera(pointer, camera);
    const label = findPartLabel(raycaster.intersectObject(model, true)[0]?.object);
    controls.tooltip.hidden = !label;
    if (!label) return;
    const stageBounds = stage.getBoundingClientRect();
    controls.tooltip.textContent = label;
    controls.tooltip.style.left = `${event.clientX - stageBounds.left + TOOLTIP_GAP}px`;
    controls.tooltip.style.top = `${event.clientY - stageBounds.top + TOOLTIP_GAP}px`;
  }

  stage.vrSyncHooks = {
    getState: () => ({
      rotationX: root.rotation.x,
      rotationY: root.rotation.y,
      zoom: camera.position.length(),
      exploded,
      fullscreen: isFullscreen(),
    }),
    setRotation(x, y) {
      if (typeof x === 'number' && Number.isFinite(x)) root.rotation.x = clampPitch(x);
      if (typeof y === 'number' && Number.isFinite(y)) root.rotation.y = y;
    },
    setZoom(z) {
      if (typeof z === 'number' && Number.isFinite(z)) setDistance(z);
    },
    setExploded(value) {
      if (Boolean(value) !== exploded) setExploded(Boolean(value));
    },
    setFullscreen(value) {
      if (Boolean(value) !== isFullscreen()) setFullscreen(Boolean(value));
    },
  };

  const layerTarget = new THREE.Vector3();
  const frame = () => {
    if (cleanedUp || !renderer) return;
    frameRequest = requestAnimationFrame(frame);
    resize();
    if (autoRotate && model && !drag && !exploded) root.rotation.y += AUTO_TURN;
    for (const layer of layers) {
      layerTarget.copy(layer.base);
      if (exploded) layerTarget.add(layer.offset);
      layer.node.position.lerp(layerTarget, LAYER_EASING);
    }
    renderer.render(scene, camera);
  };
  frame();

  try {
    const gltf = await new GLTFLoader().loadAsync(url);
    if (cleanedUp) {
      disposeObject(gltf.scene);
      return;
    }
    model = gltf.scene;
  } catch (error) {
    console.error('The 3D model could not be loaded', error);
    if (!cleanedUp) showEmpty(stage, MODEL_TEXTS.loadFailed);
    return;
  }
  const box = new THREE.Box3().setFromObject(model);
  const size = box.getSize(new THREE.Vector3());
  const centre = box.getCenter(new THREE.Vector3());
  const fit = fitTransform(size, centre);
  model.scale.setScalar(fit.scale);
  model.position.set(fit.position.x, fit.position.y, fit.position.z);
  root.add(model);
  camera.position.set(CAMERA_START.x, CAMERA_START.y, CAMERA_START.z);
  camera.lookAt(0, 0, 0);

  const entries = collectExplodeEntries(model);
  const offsets = explodeOffsets(
    entries.map((entry) => ({ layerIndex: entry.layerIndex, position: entry.node.position })),
    size,
  );
  layers = entries.map((entry, i) => ({
    node: entry.node,
    base: entry.node.position.clone(),
    offset: new THREE.Vector3(offsets[i]!.x, offsets[i]!.y, offsets[i]!.z),
  }));
  controls.explodeBlock.hidden = layers.length < 2;
}
