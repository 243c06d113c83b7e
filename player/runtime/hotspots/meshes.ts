// 3D counterparts of page hotspots: marker discs with their pulse rings and drawn marker textures, and
// wall-text planes. They stand just inside the photo sphere and are drawn in VR.

import { clampIconSize, clampTextSize, hotspotColor, hotspotIconName, sphericalPosition, type Hotspot, type TextHotspot } from '../../../document/index.ts';
import { core, type ThreeNamespace } from '../core/state.ts';
import { hotspotIconImageSource, iconSvg } from './hotspots.ts';

export const VR_HOTSPOT_DEPTH = 7.4;
export const VR_DEPTH_SCALE = 7.4 / 4.35;

type Object3D = ThreeNamespace.Object3D;

/** Places a mesh at room depth in a direction, scaled to look as big as at arm's length. */
export function placeAtRoomDepth(mesh: Object3D, yaw: number, pitch: number): void {
  const p = sphericalPosition(yaw, pitch, VR_HOTSPOT_DEPTH);
  mesh.position.set(p.x, p.y, p.z);
  mesh.userData.depthScale = VR_DEPTH_SCALE;
  mesh.scale.setScalar(VR_DEPTH_SCALE);
}

export function depthScaleOf(object: Object3D | null | undefined): number {
  const scale = object?.userData?.depthScale;
  return typeof scale === 'number' && scale > 0 ? scale : 1;
}

function loadImage(src: string): Promise<HTMLImageElement | null> {
  return new Promise((resolve) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.onload = () => resolve(image);
    image.onerror = () => resolve(null);
    image.src = src;
  });
}

/** The outline of a marker shape on the 256 px canvas. */
export function markerShapePath(context: CanvasRenderingContext2D, shape: string | undefined, radius: number): void {
  const c = 128;
  context.beginPath();
  if (shape === 'diamond') {
    context.lineJoin = 'round';
    context.moveTo(c, c - radius);
    context.lineTo(c + radius, c);
    context.lineTo(c, c + radius);
    context.lineTo(c - radius, c);
    context.closePath();
  } else if (shape === 'square') {
    const half = 0.7 * radius;
    context.roundRect(c - half, c - half, 2 * half, 2 * half, 0.3 * half);
  } else {
    context.arc(c, c, radius, 0, Math.PI * 2);
  }
}

/** Draws a marker (shape, colour, white border, icon or custom picture) into a 256×256 texture. */
export async function createHotspotSpriteTexture(hotspot: Hotspot): Promise<ThreeNamespace.CanvasTexture | null> {
  const THREE = core.THREE;
  if (!THREE) return null;
  const canvas = document.createElement('canvas');
  canvas.width = 256;
  canvas.height = 256;
  const context = canvas.getContext('2d');
  if (!context) return null;
  const radius = 118;
  const colour = hotspotColor(hotspot);
  const shape = hotspot.markerShape;
  markerShapePath(context, shape, radius);
  context.fillStyle = shape === 'ring' ? 'rgba(10,12,16,0.45)' : colour;
  context.fill();
  if (shape === 'ring') {
    context.lineWidth = 22;
    context.strokeStyle = colour;
    context.stroke();
    markerShapePath(context, shape, radius + 4);
  }
  context.lineWidth = 9;
  context.strokeStyle = '#ffffff';
  context.stroke();
  const picture = hotspotIconImageSource(hotspot);
  if (picture) {
    const image = await loadImage(picture);
    if (image) {
      context.save();
      markerShapePath(context, shape, radius - 4);
      context.clip();
      const scale = Math.max((2 * radius) / image.width, (2 * radius) / image.height);
      const w = image.width * scale;
      const h = image.height * scale;
      context.drawImage(image, 128 - w / 2, 128 - h / 2, w, h);
      context.restore();
      markerShapePath(context, shape, radius);
      context.lineWidth = 9;
      context.strokeStyle = '#ffffff';
      context.stroke();
    }
  } else {
    const svg = iconSvg(hotspotIconName(hotspot), '#ffffff').replace('<svg ', '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" ');
    const image = await loadImage(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`);
    if (image) {
      const size = 0.52 * 256;
      context.drawImage(image, 128 - size / 2, 128 - size / 2, size, size);
    }
  }
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  return texture;
}

/** The marker disc (with pulse rings) of a standard marker. */
export function buildMarkerMesh(hotspot: Hotspot): ThreeNamespace.Mesh | null {
  const THREE = core.THREE;
  if (!THREE) return null;
  const radius = clampIconSize(hotspot.iconSize) / 225;
  const material = new THREE.MeshBasicMaterial({ color: hotspotColor(hotspot), side: THREE.DoubleSide, transparent: true, opacity: 0.96 });
  const disc = new THREE.Mesh(new THREE.CircleGeometry(radius, 32), material);
  disc.userData.hotspot = hotspot;
  placeAtRoomDepth(disc, Number(hotspot.position?.yaw) || 0, Number(hotspot.position?.pitch) || 0);
  disc.lookAt(0, 0, 0);
  if (hotspot.pulse) {
    const phases = hotspot.pulseStyle === 'ripple' ? [0, 0.5] : [0];
    const rings = phases.map((phase) => {
      const ring = new THREE.Mesh(
        new THREE.RingGeometry(radius * 1.02, radius * 1.16, 48),
        new THREE.MeshBasicMaterial({ color: hotspotColor(hotspot), transparent: true, opacity: 0, depthWrite: false, side: THREE.DoubleSide }),
      );
      ring.position.z = -0.002;
      disc.add(ring);
      return { mesh: ring, phase };
    });
    disc.userData.pulseRings = rings;
    disc.userData.ownsChildren = rings.map((ring) => ring.mesh);
  }
  void createHotspotSpriteTexture(hotspot).then((texture) => {
    if (!texture) return;
    if (disc.userData.cleared) {
      texture.dispose();
      return;
    }
    material.color.set('#ffffff');
    material.map = texture;
    material.needsUpdate = true;
  });
  return disc;
}

/** Draws wall text (title and subtitle, optional rounded background) at 4× supersampling. */
export function createWallTextTexture(hotspot: TextHotspot): ThreeNamespace.CanvasTexture | null {
  const THREE = core.THREE;
  if (!THREE) return null;
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d');
  if (!context) return null;
  const f = clampTextSize(hotspot.textSize) * 4;
  const weight = hotspot.textWeight === 'regular' ? 600 : 900;
  const s = Math.round(0.46 * f);
  const title = hotspot.text || hotspot.label || 'Wall text';
  const subtitle = hotspot.subtitle || '';
  const padding = 0.3 * f;
  const gap = subtitle ? 1.35 * s : 0;
  const titleFont = `${weight} ${f}px Inter, Arial, sans-serif`;
  const subtitleFont = `500 ${s}px Inter, Arial, sans-serif`;
  context.font = titleFont;
  const titleWidth = context.measureText(title).width;
  context.font = subtitleFont;
  const subtitleWidth = subtitle ? context.measureText(subtitle).width : 0;
  canvas.width = Math.max(2, Math.ceil(Math.max(titleWidth, subtitleWidth) + 2 * padding));
  canvas.height = Math.max(2, Math.ceil(1.05 * f + gap + 0.35 * f));
  context.textAlign = 'center';
  if (hotspot.textBackground) {
    const opacity = typeof hotspot.textBackgroundOpacity === 'number' ? hotspot.textBackgroundOpacity : 0.7;
    context.globalAlpha = opacity;
    context.fillStyle = hotspot.textBackground;
    context.beginPath();
    context.roundRect(0, 0, canvas.width, canvas.height, 0.2 * f);
    context.fill();
    context.globalAlpha = 1;
  }
  context.font = titleFont;
  context.fillStyle = hotspot.textColor || hotspot.iconColor || '#60a5fa';
  context.shadowColor = 'rgba(0,0,0,.55)';
  context.shadowBlur = 0.12 * f;
  context.fillText(title, canvas.width / 2, 0.92 * f);
  if (subtitle) {
    context.font = subtitleFont;
    context.fillStyle = '#ffffff';
    context.shadowBlur = 0.16 * s;
    context.fillText(subtitle, canvas.width / 2, 0.92 * f + gap);
  }
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  texture.generateMipmaps = true;
  texture.minFilter = THREE.LinearMipmapLinearFilter;
  texture.magFilter = THREE.LinearFilter;
  return texture;
}

/** The wall-text plane: a transparent placeholder that takes its texture on the next frame. */
export function buildWallTextMesh(hotspot: TextHotspot): ThreeNamespace.Mesh | null {
  const THREE = core.THREE;
  if (!THREE) return null;
  const height = clampTextSize(hotspot.textSize) / 130;
  const material = new THREE.MeshBasicMaterial({ transparent: true, opacity: 0, side: THREE.DoubleSide, depthWrite: false });
  const plane = new THREE.Mesh(new THREE.PlaneGeometry(height * 2, height), material);
  plane.userData.hotspot = hotspot;
  plane.userData.awaitingTexture = true;
  placeAtRoomDepth(plane, Number(hotspot.position?.yaw) || 0, Number(hotspot.position?.pitch) || 0);
  plane.lookAt(0, 0, 0);
  if (typeof hotspot.tilt === 'number' && Number.isFinite(hotspot.tilt)) plane.rotateY((-hotspot.tilt * Math.PI) / 180);
  requestAnimationFrame(() => {
    if (plane.userData.cleared) return;
    const texture = createWallTextTexture(hotspot);
    if (!texture) return;
    const image = texture.image as HTMLCanvasElement;
    plane.geometry.dispose();
    plane.geometry = new THREE.PlaneGeometry(height * (image.width / image.height), height);
    material.map = texture;
    material.opacity = typeof plane.userData.opacityFactor === 'number' ? plane.userData.opacityFactor : 1;
    material.needsUpdate = true;
    plane.userData.awaitingTexture = false;
  });
  return plane;
}

function disposeMaterial(material: ThreeNamespace.Material | ThreeNamespace.Material[], disposeMap: boolean): void {
  for (const m of Array.isArray(material) ? material : [material]) {
    const map = (m as ThreeNamespace.MeshBasicMaterial).map;
    if (disposeMap && map) map.dispose();
    m.dispose();
  }
}

/** Frees a cleared hotspot object; textures that arrive later are disposed on arrival. */
export function disposeHotspotObject(object: Object3D): void {
  object.userData.cleared = true;
  const video = object.userData.wallVideo as HTMLVideoElement | undefined;
  if (video) {
    video.pause();
    video.removeAttribute('src');
    video.load();
  }
  for (const child of (object.userData.ownsChildren as Object3D[] | undefined) ?? []) {
    const mesh = child as ThreeNamespace.Mesh;
    mesh.geometry?.dispose();
    if (mesh.material) disposeMaterial(mesh.material, false);
  }
  const mesh = object as ThreeNamespace.Mesh;
  mesh.geometry?.dispose();
  if (mesh.material) disposeMaterial(mesh.material, !object.userData.sharedTexture);
}
