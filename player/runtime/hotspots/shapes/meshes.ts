// The 3D drawings of the special hotspot shapes: floor rings, flowing floor arrows, standing arrows,
// highlights (shadow, fill and outline on the sphere), landmark signs and wall videos. Each marks its
// kind in its user data, for the per-frame updates, pointing and clean-up.

import { calloutPoleHeight, hotspotColor, sphericalPosition, type Hotspot } from '../../../../document/index.ts';
import { readableTextOn } from '../../../present/colour.ts';
import { FLOOR_CHEVRON_SIZE, paintFloorChevron, paintStandingChevron, STANDING_CHEVRON_SIZE } from '../../../present/chevrons.ts';
import type { Three, ThreeNamespace } from '../../core/three.ts';
import { placeAtRoomDepth, VR_DEPTH_SCALE } from '../meshes.ts';
import {
  floorPointFor,
  floorRingPixels,
  highlightColour,
  HOTSPOT_POLYGON_RADIUS,
  polygonFillPositions,
  polygonRibbonPositions,
  ROOM_DEPTH,
  sizeWithin,
  unwrapPolygonYaws,
  type Direction,
} from '../../../present/shapeGeometry.ts';

type Object3D = ThreeNamespace.Object3D;
type Mesh = ThreeNamespace.Mesh<ThreeNamespace.BufferGeometry, ThreeNamespace.MeshBasicMaterial>;

const DEG = Math.PI / 180;

function overlayMaterial(THREE: Three, options: ThreeNamespace.MeshBasicMaterialParameters): ThreeNamespace.MeshBasicMaterial {
  return new THREE.MeshBasicMaterial({ transparent: true, side: THREE.DoubleSide, depthTest: false, depthWrite: false, ...options });
}

function positionOf(hotspot: Hotspot): Direction {
  return { yaw: Number(hotspot.position?.yaw) || 0, pitch: Number(hotspot.position?.pitch) || 0 };
}

/** Chevron textures, drawn once per colour (floor) and once in all (standing, tinted per material). */
export interface ChevronArt {
  floor(THREE: Three, colour: string): ThreeNamespace.Texture;
  standing(THREE: Three): ThreeNamespace.Texture;
}

export function createChevronArt(): ChevronArt {
  const floor = new Map<string, ThreeNamespace.Texture>();
  let standing: ThreeNamespace.Texture | null = null;
  const draw = (THREE: Three, size: { width: number; height: number }, paint: (context: CanvasRenderingContext2D) => void) => {
    const canvas = document.createElement('canvas');
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext('2d');
    if (context) paint(context);
    const texture = new THREE.CanvasTexture(canvas);
    texture.colorSpace = THREE.SRGBColorSpace;
    texture.anisotropy = 4;
    return texture;
  };
  return {
    floor(THREE, colour) {
      const key = colour.toLowerCase();
      let texture = floor.get(key);
      if (!texture) {
        texture = draw(THREE, FLOOR_CHEVRON_SIZE, (context) => paintFloorChevron(context, colour));
        floor.set(key, texture);
      }
      return texture;
    },
    standing(THREE) {
      standing ??= draw(THREE, STANDING_CHEVRON_SIZE, paintStandingChevron);
      return standing;
    },
  };
}

/** A ring lying on the pictured floor, with its pulse ring (always animated in VR). */
export function buildFloorRing(THREE: Three, hotspot: Hotspot): Object3D {
  const floor = floorPointFor(hotspot.position);
  const r = (floorRingPixels(hotspot.iconSize) / 100) * 0.42;
  const colour = hotspotColor(hotspot);
  const disc = new THREE.Mesh(new THREE.CircleGeometry(1.05 * r, 40), overlayMaterial(THREE, { opacity: 0 }));
  const part = (geometry: ThreeNamespace.BufferGeometry, options: ThreeNamespace.MeshBasicMaterialParameters) => {
    const mesh = new THREE.Mesh(geometry, overlayMaterial(THREE, options));
    mesh.renderOrder = 5;
    disc.add(mesh);
    return mesh;
  };
  part(new THREE.RingGeometry(0.86 * r, r, 40), { color: '#ffffff', opacity: 0.9 });
  part(new THREE.RingGeometry(0.7 * r, 0.86 * r, 40), { color: colour, opacity: 0.95 });
  part(new THREE.CircleGeometry(0.22 * r, 24), { color: colour, opacity: 0.95 });
  const pulse = part(new THREE.RingGeometry(0.9 * r, r, 40), { color: colour, opacity: 0 });
  disc.position.set(floor.point.x, floor.point.y, floor.point.z);
  disc.rotation.x = -Math.PI / 2;
  disc.renderOrder = 5;
  disc.scale.setScalar(floor.depthScale);
  Object.assign(disc.userData, {
    hotspot,
    floorRing: true,
    depthScale: floor.depthScale,
    pulseRings: [{ mesh: pulse, phase: 0 }],
    ownsChildren: [...disc.children],
  });
  return disc;
}

/** Two chevrons on a plate lying on the floor, turned toward `arrowDirection`, flowing every frame. */
export function buildFloorArrow(THREE: Three, hotspot: Hotspot, art: ChevronArt): Object3D {
  const floor = floorPointFor(hotspot.position);
  const k = sizeWithin(hotspot.iconSize, 100) / 44;
  const group = new THREE.Group();
  group.position.set(floor.point.x, floor.point.y, floor.point.z);
  const direction = Number((hotspot as { arrowDirection?: unknown }).arrowDirection) || 0;
  group.rotation.y = Math.atan2(-floor.point.x, -floor.point.z) - direction * DEG;
  group.scale.setScalar(floor.depthScale);
  const plate = new THREE.Mesh(new THREE.PlaneGeometry(0.95 * k, 1.19 * k), overlayMaterial(THREE, { opacity: 0 }));
  plate.rotation.x = -Math.PI / 2;
  plate.renderOrder = 5;
  group.add(plate);
  const map = art.floor(THREE, (hotspot.iconColor || '#ffffff').toString());
  const chevrons = [-0.26, 0.26].map((offset, index) => {
    const mesh = new THREE.Mesh(new THREE.PlaneGeometry(0.95 * k, 0.56 * k), overlayMaterial(THREE, { map, opacity: 0.97 }));
    mesh.position.y = offset * k;
    mesh.renderOrder = 6;
    plate.add(mesh);
    return { mesh, index, base: offset * k };
  });
  Object.assign(group.userData, {
    hotspot,
    floorArrow: true,
    depthScale: floor.depthScale,
    pickMesh: plate,
    arrowSize: k,
    chevrons,
    sharedTexture: true,
    ownsChildren: [plate, ...chevrons.map((chevron) => chevron.mesh)],
  });
  return group;
}

/** A standing arrow at room depth: three chevrons rising in turn. */
export function buildStandingArrow(THREE: Three, hotspot: Hotspot, art: ChevronArt): Object3D {
  const p = sizeWithin(hotspot.iconSize, 72) / 60;
  const plane = new THREE.Mesh(new THREE.PlaneGeometry(p, p), overlayMaterial(THREE, { opacity: 0 }));
  const { yaw, pitch } = positionOf(hotspot);
  placeAtRoomDepth(plane, yaw, pitch);
  plane.lookAt(0, 0, 0);
  plane.rotateZ(-(Number((hotspot as { arrowDirection?: unknown }).arrowDirection) || 0) * DEG);
  plane.renderOrder = 5;
  const map = art.standing(THREE);
  const colour = hotspot.iconColor || '#ffffff';
  const chevrons = [-0.3, 0, 0.3].map((offset, index) => {
    const mesh = new THREE.Mesh(new THREE.PlaneGeometry(0.62 * p, 0.31 * p), overlayMaterial(THREE, { map, color: colour, opacity: 1 }));
    mesh.position.y = offset * p;
    mesh.renderOrder = 6;
    plane.add(mesh);
    return { mesh, index, baseY: offset * p, size: p };
  });
  Object.assign(plane.userData, { hotspot, standingChevrons: chevrons, sharedTexture: true, ownsChildren: chevrons.map((chevron) => chevron.mesh) });
  return plane;
}

/** The state a highlight's fill mesh carries. */
export interface PolygonState {
  shadow: Mesh;
  outline: Mesh;
  hovered: boolean;
  glow: number;
  node: HTMLElement | null;
}

/** A highlight: its black shadow, its fill (the only pick target) and its outline, at radius 7.6. */
export function buildHighlight(THREE: Three, hotspot: Hotspot): Mesh {
  const contour = unwrapPolygonYaws((hotspot.polygon ?? []).map((point) => ({ yaw: Number(point.yaw) || 0, pitch: Number(point.pitch) || 0 })));
  const colour = highlightColour(hotspotColor(hotspot));
  const geometryOf = (positions: Float32Array) => new THREE.BufferGeometry().setAttribute('position', new THREE.BufferAttribute(positions, 3));
  const triangulate = (points: readonly Direction[]) => THREE.ShapeUtils.triangulateShape(points.map((point) => new THREE.Vector2(point.yaw, point.pitch)), []);
  const fill = new THREE.Mesh(geometryOf(polygonFillPositions(contour, HOTSPOT_POLYGON_RADIUS, triangulate)), overlayMaterial(THREE, { color: colour, opacity: 0 }));
  const shadow = new THREE.Mesh(geometryOf(polygonRibbonPositions(contour, HOTSPOT_POLYGON_RADIUS, 0.9)), overlayMaterial(THREE, { color: '#000000', opacity: 0 }));
  const outline = new THREE.Mesh(geometryOf(polygonRibbonPositions(contour, HOTSPOT_POLYGON_RADIUS, 0.32)), overlayMaterial(THREE, { color: colour, opacity: 0 }));
  fill.renderOrder = 2;
  shadow.renderOrder = 2;
  outline.renderOrder = 3;
  // Only the fill answers rays: the ribbons ride along as children.
  shadow.raycast = () => undefined;
  outline.raycast = () => undefined;
  fill.add(shadow, outline);
  const state: PolygonState = { shadow, outline, hovered: false, glow: 0, node: null };
  Object.assign(fill.userData, { hotspot, polygon: state, ownsChildren: [shadow, outline] });
  return fill;
}

/** Draws a landmark's sign (card, pole and pin) at three times its logical size; see the plane below. */
function drawLandmark(hotspot: Hotspot, picture: HTMLImageElement | null, iconImage: HTMLImageElement | null): { canvas: HTMLCanvasElement; width: number; height: number; pole: number } {
  const callout = (hotspot.callout ?? {}) as { cardColor?: string; subtitle?: string };
  const colour = callout.cardColor || hotspotColor(hotspot);
  const ink = readableTextOn(colour);
  const pole = calloutPoleHeight(hotspot);
  const title = (hotspot.label || '').trim() || 'Landmark';
  const subtitle = (callout.subtitle || '').trim();
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d')!;
  context.font = '800 15px Inter, Arial, sans-serif';
  let textWidth = context.measureText(title).width;
  if (subtitle) {
    context.font = '700 13px Inter, Arial, sans-serif';
    textWidth = Math.max(textWidth, context.measureText(subtitle).width);
  }
  const textBox = Math.ceil(textWidth) + 28;
  const width = 52 + 4 + textBox + 8;
  const height = 52 + pole + 16;
  canvas.width = width * 3;
  canvas.height = height * 3;
  context.scale(3, 3);
  const box = (x: number, w: number) => {
    context.save();
    context.beginPath();
    context.roundRect(x, 1, w, 52, 5);
    Object.assign(context, { fillStyle: colour, shadowColor: 'rgba(0,0,0,0.35)', shadowBlur: 6 });
    context.fill();
    context.restore();
    context.lineWidth = 1.5;
    context.strokeStyle = 'rgba(255,255,255,0.75)';
    context.stroke();
  };
  box(4, 52);
  box(4 + 56, textBox);
  context.fillStyle = ink;
  context.textBaseline = 'middle';
  context.font = '800 15px Inter, Arial, sans-serif';
  context.fillText(title, 4 + 56 + 14, subtitle ? 19 : 28);
  if (subtitle) {
    context.globalAlpha = 0.5;
    context.fillRect(4 + 56 + 14, 28, textBox - 28, 1);
    context.globalAlpha = 1;
    context.font = '700 13px Inter, Arial, sans-serif';
    context.fillText(subtitle, 4 + 56 + 14, 41);
  }
  if (picture) {
    context.save();
    context.beginPath();
    context.roundRect(8, 5, 44, 44, 4);
    context.clip();
    context.drawImage(picture, 8, 5, 44, 44);
    context.restore();
  } else if (iconImage) {
    context.drawImage(iconImage, 16, 14, 28, 28);
  }
  context.fillStyle = '#ffffff';
  context.fillRect(30 - 1.5, 54, 3, pole);
  context.beginPath();
  context.arc(30, 54 + pole, 6, 0, Math.PI * 2);
  context.fill();
  context.fillStyle = colour;
  context.beginPath();
  context.arc(30, 54 + pole, 3, 0, Math.PI * 2);
  context.fill();
  return { canvas, width, height, pole };
}

/** A landmark sign at room depth facing the centre, its pin on the hotspot's direction. */
export function buildLandmark(
  THREE: Three,
  hotspot: Hotspot,
  images: { picture: Promise<HTMLImageElement | null>; icon: (ink: string) => Promise<HTMLImageElement | null> },
): Object3D {
  const material = overlayMaterial(THREE, { opacity: 0 });
  const plane = new THREE.Mesh(new THREE.PlaneGeometry(0.01, 0.01), material);
  const { yaw, pitch } = positionOf(hotspot);
  placeAtRoomDepth(plane, yaw, pitch);
  plane.lookAt(0, 0, 0);
  plane.renderOrder = 6;
  plane.userData.hotspot = hotspot;
  plane.userData.awaitingTexture = true;
  const callout = (hotspot.callout ?? {}) as { cardColor?: string };
  const ink = readableTextOn(callout.cardColor || hotspotColor(hotspot));
  void Promise.all([images.picture, images.icon(ink)]).then(([picture, icon]) => {
    if (plane.userData.cleared) return;
    const drawn = drawLandmark(hotspot, picture, picture ? null : icon);
    const unit = 0.55 / 64;
    const geometry = new THREE.PlaneGeometry(drawn.width * unit, drawn.height * unit);
    // Shift so that the pin's centre sits on the anchor.
    geometry.translate(-(30 - drawn.width / 2) * unit, -(drawn.height / 2 - (54 + drawn.pole)) * unit, 0);
    plane.geometry.dispose();
    plane.geometry = geometry;
    const map = new THREE.CanvasTexture(drawn.canvas);
    map.colorSpace = THREE.SRGBColorSpace;
    material.map = map;
    material.opacity = typeof plane.userData.opacityFactor === 'number' ? plane.userData.opacityFactor : 1;
    material.needsUpdate = true;
    plane.userData.awaitingTexture = false;
  });
  return plane;
}

/** A video playing on its quad on the wall (not built without a source). */
export function buildWallVideo(THREE: Three, hotspot: Hotspot, source: string): Object3D | null {
  if (!source) return null;
  const record = hotspot as Hotspot & { loop?: boolean; muted?: boolean; autoplay?: boolean };
  const video = document.createElement('video');
  video.crossOrigin = 'anonymous';
  video.playsInline = true;
  video.loop = Boolean(record.loop);
  video.muted = Boolean(record.muted);
  video.preload = 'auto';
  video.src = source;
  const texture = new THREE.VideoTexture(video);
  texture.colorSpace = THREE.SRGBColorSpace;
  const width = (sizeWithin(hotspot.iconSize, 72) / 44) * 1.4 * VR_DEPTH_SCALE;
  const quad = new THREE.Mesh(
    new THREE.PlaneGeometry(width, (width * 9) / 16),
    new THREE.MeshBasicMaterial({ map: texture, side: THREE.DoubleSide, toneMapped: false }),
  );
  const { yaw, pitch } = positionOf(hotspot);
  const point = sphericalPosition(yaw, pitch, ROOM_DEPTH);
  quad.position.set(point.x, point.y, point.z);
  quad.lookAt(0, 0, 0);
  Object.assign(quad.userData, { hotspot, wallVideo: video });
  video.addEventListener('loadedmetadata', () => {
    if (quad.userData.cleared || !video.videoWidth) return;
    quad.geometry.dispose();
    quad.geometry = new THREE.PlaneGeometry(width, (width * video.videoHeight) / video.videoWidth);
  });
  if (record.autoplay) playWallVideo(video, video.muted);
  return quad;
}

/** Starts a wall video with the sound its author chose; if the browser refuses sound, muted (a later
 *  play, such as the visitor's own click, tries with sound again). */
export function playWallVideo(video: HTMLVideoElement, muted: boolean): void {
  video.muted = muted;
  void video.play().catch((error: unknown) => {
    if (video.muted || (error as { name?: string } | null)?.name !== 'NotAllowedError') return;
    video.muted = true;
    void video.play().catch(() => undefined);
  });
}

