// 3D counterparts of page hotspots: marker discs with their pulse rings and drawn marker textures, and
// wall-text planes. They stand just inside the photo sphere and are drawn in VR.

import { clampIconSize, clampTextSize, hotspotColor, hotspotIconName, sphericalPosition, type Hotspot, type TextHotspot } from '../../../document/index.ts';
import {
  drawMarkerBase,
  drawMarkerIcon,
  drawMarkerPicture,
  drawWallText,
  MARKER_CANVAS_SIZE,
  markerIconImageUrl,
  type IconBodies,
} from '../../present/index.ts';
import type { Three, ThreeNamespace } from '../core/three.ts';
import { loadImage } from '../core/dom.ts';

export const VR_HOTSPOT_DEPTH = 7.4;
export const VR_DEPTH_SCALE = 7.4 / 4.35;

type Object3D = ThreeNamespace.Object3D;

/** What drawing a marker needs besides three.js: the icon table and a hotspot's custom picture. */
export interface MarkerArt {
  iconBodies: IconBodies;
  pictureSource(hotspot: Hotspot): string;
}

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


/** Draws a marker into a 256×256 texture (its custom picture, else its line icon, once loaded). */
export async function createHotspotSpriteTexture(THREE: Three, hotspot: Hotspot, art: MarkerArt): Promise<ThreeNamespace.CanvasTexture | null> {
  const canvas = document.createElement('canvas');
  canvas.width = MARKER_CANVAS_SIZE;
  canvas.height = MARKER_CANVAS_SIZE;
  const context = canvas.getContext('2d');
  if (!context) return null;
  drawMarkerBase(context, hotspot);
  const picture = art.pictureSource(hotspot);
  if (picture) {
    const image = await loadImage(picture);
    if (image) drawMarkerPicture(context, hotspot, image);
  } else {
    const icon = await loadImage(markerIconImageUrl(art.iconBodies, hotspotIconName(hotspot)));
    if (icon) drawMarkerIcon(context, icon);
  }
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  return texture;
}

/** The marker disc (with pulse rings) of a standard marker. */
export function buildMarkerMesh(THREE: Three, hotspot: Hotspot, art: MarkerArt): ThreeNamespace.Mesh {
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
  void createHotspotSpriteTexture(THREE, hotspot, art).then((texture) => {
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

/** Draws wall text into a mipmapped texture. */
export function createWallTextTexture(THREE: Three, hotspot: TextHotspot): ThreeNamespace.CanvasTexture | null {
  const canvas = document.createElement('canvas');
  if (!drawWallText(canvas, hotspot)) return null;
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  texture.generateMipmaps = true;
  texture.minFilter = THREE.LinearMipmapLinearFilter;
  texture.magFilter = THREE.LinearFilter;
  return texture;
}

/** The wall-text plane: a transparent placeholder that takes its texture on the next frame. */
export function buildWallTextMesh(THREE: Three, hotspot: TextHotspot): ThreeNamespace.Mesh {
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
    const texture = createWallTextTexture(THREE, hotspot);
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
