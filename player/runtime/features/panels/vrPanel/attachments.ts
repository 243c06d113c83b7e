// Loading what the in-world panel attaches: a glTF model in a holder with its explodable parts, a
// picture or a document page as a flat plane. Each loader resolves to null on failure (logged), and
// everything it made can be freed with `disposeObject`.

import type { ThreeNamespace, Three } from '../../../core/three.ts';
import { loadImage } from '../../../core/dom.ts';
import { getModelRuntime } from '../model/runtime.ts';
import { buildPdfSource, getPdfjs, renderPdfPageToCanvas, type PdfDocument } from '../pdf/pdfjs.ts';
import { flatFit, VR_PANEL } from './layout.ts';

type Object3D = ThreeNamespace.Object3D;

export type Progress = (loaded: number, total: number, done: boolean) => void;

export interface ExplodeEntry {
  part: Object3D;
  base: ThreeNamespace.Vector3;
  offset: ThreeNamespace.Vector3;
}

export interface LoadedAttachment {
  /** What gets scaled, placed and turned. */
  holder: Object3D;
  baseScale: number;
  /** The frame's size: a model's safe diameter (unscaled), or a flat plane's size plus its margin. */
  frame: { width: number; height: number };
  explode: ExplodeEntry[];
  /** A flat plane's mesh (pictures and pages swap its texture). */
  plane: ThreeNamespace.Mesh<ThreeNamespace.PlaneGeometry, ThreeNamespace.MeshBasicMaterial> | null;
  document: PdfDocument | null;
  pageCount: number;
}

/** Attachments draw after the card and frame they float in front of: the frame is see-through glass
 *  drawn without a depth test, so a model drawn with the opaque pass would vanish behind it. Groups
 *  order their contents, so every object of the attachment takes the same order. */
const ATTACHMENT_ORDER = VR_PANEL.renderOrder + 1;

function drawAfterFrame(root: Object3D): void {
  root.traverse((node) => {
    node.renderOrder = ATTACHMENT_ORDER;
    const materials = (node as ThreeNamespace.Mesh).material;
    for (const material of Array.isArray(materials) ? materials : materials ? [materials] : []) material.transparent = true;
  });
}

/** Frees the geometries, materials and textures of an object and everything under it. */
export function disposeObject(object: Object3D | null): void {
  object?.removeFromParent();
  object?.traverse((node) => {
    const mesh = node as ThreeNamespace.Mesh;
    mesh.geometry?.dispose();
    const materials = Array.isArray(mesh.material) ? mesh.material : mesh.material ? [mesh.material] : [];
    for (const material of materials) {
      for (const value of Object.values(material)) if ((value as ThreeNamespace.Texture)?.isTexture) (value as ThreeNamespace.Texture).dispose();
      material.dispose();
    }
  });
}

export function mipmappedTexture(THREE: Three, image: TexImageSource): ThreeNamespace.Texture {
  const texture = new THREE.Texture(image as HTMLImageElement);
  texture.colorSpace = THREE.SRGBColorSpace;
  texture.generateMipmaps = true;
  texture.minFilter = THREE.LinearMipmapLinearFilter;
  texture.needsUpdate = true;
  return texture;
}

function layerIndexIn(node: Object3D): number | null {
  let found: number | null = null;
  node.traverse((child) => {
    const value = child.userData?.layerIndex;
    if (found === null && typeof value === 'number' && Number.isFinite(value)) found = value;
  });
  return found;
}

/** The parts that pull apart: children with a layer index (two or more), looking through single-child wrappers. */
function explodeParts(root: Object3D): Array<{ part: Object3D; layer: number }> {
  let node = root;
  for (;;) {
    const parts = node.children.map((part) => ({ part, layer: layerIndexIn(part) })).filter((entry): entry is { part: Object3D; layer: number } => entry.layer !== null);
    if (parts.length >= 2) return parts;
    if (node.children.length !== 1) return [];
    node = node.children[0]!;
  }
}

export async function loadModel(THREE: Three, source: string, progress: Progress): Promise<LoadedAttachment | null> {
  try {
    const { GLTFLoader } = await getModelRuntime();
    const gltf = await new GLTFLoader().loadAsync(source, (event) => progress(event.loaded, event.lengthComputable ? event.total : 0, false));
    progress(1, 1, true);
    const model = gltf.scene;
    const box = new THREE.Box3().setFromObject(model);
    const size = box.getSize(new THREE.Vector3());
    const centre = box.getCenter(new THREE.Vector3());
    model.position.sub(centre);
    const maxSize = Math.max(size.x, size.y, size.z) || 1;
    const holder = new THREE.Group();
    holder.add(model);
    const parts = explodeParts(model);
    let spread = 0;
    const explode: ExplodeEntry[] = [];
    if (parts.length >= 2) {
      const mean = parts.reduce((sum, entry) => sum + entry.layer, 0) / parts.length;
      const axes = (['x', 'y', 'z'] as const).map((axis) => {
        const values = parts.map((entry) => entry.part.position[axis]);
        return Math.max(...values) - Math.min(...values);
      });
      const axisIndex = axes.indexOf(Math.max(...axes));
      const axis = new THREE.Vector3().setComponent(axisIndex, 1);
      const spacing = maxSize * 0.16;
      const layers = parts.map((entry) => entry.layer);
      spread = spacing * (Math.max(...layers) - Math.min(...layers));
      for (const { part, layer } of parts) {
        explode.push({ part, base: part.position.clone(), offset: axis.clone().multiplyScalar((layer - mean) * spacing) });
      }
    }
    drawAfterFrame(holder);
    const diameter = size.length() + spread;
    return { holder, baseScale: VR_PANEL.modelFit / maxSize, frame: { width: diameter, height: diameter }, explode, plane: null, document: null, pageCount: 0 };
  } catch (error) {
    console.error('The 3D model could not be loaded.', error);
    return null;
  }
}

/** A flat plane of a picture or page, fitted into the flat box. */
export function flatPlane(THREE: Three, texture: ThreeNamespace.Texture, aspect: number): LoadedAttachment {
  const size = flatFit(aspect);
  const plane = new THREE.Mesh(
    new THREE.PlaneGeometry(size.width, size.height),
    new THREE.MeshBasicMaterial({ map: texture, side: THREE.DoubleSide, transparent: true, depthTest: false, depthWrite: false }),
  );
  const holder = new THREE.Group();
  holder.add(plane);
  drawAfterFrame(holder);
  return {
    holder,
    baseScale: 1,
    frame: { width: size.width + VR_PANEL.frameMargin, height: size.height + VR_PANEL.frameMargin },
    explode: [],
    plane,
    document: null,
    pageCount: 0,
  };
}

export async function loadPictureTexture(THREE: Three, source: string): Promise<{ texture: ThreeNamespace.Texture; aspect: number } | null> {
  const image = await loadImage(source);
  if (!image || image.naturalWidth === 0) {
    console.error('The picture could not be loaded.', source);
    return null;
  }
  return { texture: mipmappedTexture(THREE, image), aspect: image.naturalWidth / image.naturalHeight };
}

export async function openPdf(source: string): Promise<PdfDocument | null> {
  try {
    const pdfjs = await getPdfjs();
    if (!pdfjs) return null;
    return await pdfjs.getDocument(buildPdfSource(source)).promise;
  } catch (error) {
    console.error('The document could not be loaded.', error);
    return null;
  }
}

export async function pageTexture(THREE: Three, pdf: PdfDocument, pageNumber: number): Promise<{ texture: ThreeNamespace.Texture; aspect: number } | null> {
  try {
    const canvas = await renderPdfPageToCanvas(pdf, pageNumber, 1400);
    return { texture: mipmappedTexture(THREE, canvas), aspect: canvas.width / canvas.height };
  } catch (error) {
    console.error('The document page could not be drawn.', error);
    return null;
  }
}
