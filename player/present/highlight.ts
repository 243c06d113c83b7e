// Highlight shapes: an outline of a part of the photo given as corners (yaw, pitch in degrees). The
// geometry is built in yaw/pitch space and bent onto a sphere: a fill (ear-clipped and subdivided so it
// follows the sphere) and ribbons along the edges for the outline and its shadow. Answers flat position
// lists (x, y, z per vertex, three vertices per triangle) that any renderer can take.

import { hotspotColor, sphericalPosition, type Hotspot, type ViewDirection } from '../../document/index.ts';

export const HOTSPOT_POLYGON_RADIUS = 7.6;
export const HIGHLIGHT_SHADOW_WIDTH = 0.9;
export const HIGHLIGHT_OUTLINE_WIDTH = 0.32;
/** The colour a highlight too dark to see against a photo is drawn in instead. */
export const HIGHLIGHT_FALLBACK_COLOR = '#f59e0b';

const FILL_STEPS = 6;
const EDGE_STEPS = 16;
const DEG = Math.PI / 180;

/** The corners in order, each yaw moved by whole turns to within 180° of the previous one. */
export function unwrapPolygonYaws(points: readonly ViewDirection[]): ViewDirection[] {
  const out: ViewDirection[] = [];
  for (const point of points) {
    let yaw = point.yaw;
    const previous = out[out.length - 1];
    if (previous) {
      while (yaw - previous.yaw > 180) yaw -= 360;
      while (yaw - previous.yaw < -180) yaw += 360;
    }
    out.push({ yaw, pitch: point.pitch });
  }
  return out;
}

function linearChannel(value: number): number {
  return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
}

/** Relative luminance (0…1) of a #rgb or #rrggbb colour from its linear components; null for other text. */
export function colorLuminance(color: string): number | null {
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(color);
  const long = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(color);
  const parts = short ? short.slice(1).map((c) => c + c) : long?.slice(1);
  if (!parts) return null;
  const [r, g, b] = parts.map((hex) => linearChannel(parseInt(hex, 16) / 255));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** The highlight's colour: the hotspot's colour, or amber when that is too dark to stand out. */
export function highlightColor(hotspot: Pick<Hotspot, 'type' | 'iconColor'>): string {
  const color = hotspotColor(hotspot);
  const luminance = colorLuminance(color);
  return luminance !== null && luminance < 0.12 ? HIGHLIGHT_FALLBACK_COLOR : color;
}

type Point2 = [number, number];

function signedArea(points: readonly Point2[]): number {
  let area = 0;
  for (let i = 0; i < points.length; i += 1) {
    const [x1, y1] = points[i];
    const [x2, y2] = points[(i + 1) % points.length];
    area += x1 * y2 - x2 * y1;
  }
  return area / 2;
}

function cross(o: Point2, a: Point2, b: Point2): number {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

function insideTriangle(p: Point2, a: Point2, b: Point2, c: Point2): boolean {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

/** Ear clipping of a simple polygon: triangles as index triples into `points`. */
export function triangulatePolygon(points: readonly Point2[]): [number, number, number][] {
  const order = points.map((_, i) => i);
  if (signedArea(points) < 0) order.reverse();
  const triangles: [number, number, number][] = [];
  let guard = order.length * order.length;
  while (order.length > 3 && guard-- > 0) {
    let clipped = false;
    for (let i = 0; i < order.length; i += 1) {
      const [ia, ib, ic] = [order[(i + order.length - 1) % order.length], order[i], order[(i + 1) % order.length]];
      const [a, b, c] = [points[ia], points[ib], points[ic]];
      if (cross(a, b, c) <= 0) continue;
      const blocked = order.some((j) => j !== ia && j !== ib && j !== ic && insideTriangle(points[j], a, b, c));
      if (blocked) continue;
      triangles.push([ia, ib, ic]);
      order.splice(i, 1);
      clipped = true;
      break;
    }
    // A self-crossing or degenerate outline has no ear left: close it as a fan.
    if (!clipped) break;
  }
  for (let i = 1; i + 1 < order.length; i += 1) triangles.push([order[0], order[i], order[i + 1]]);
  return triangles;
}

function pushDirection(out: number[], yaw: number, pitch: number, radius: number): void {
  const p = sphericalPosition(yaw, pitch, radius);
  out.push(p.x, p.y, p.z);
}

/** The fill: each triangle of the outline cut into a 6 × 6 grid of small triangles on the sphere. */
export function polygonFillPositions(contour: readonly ViewDirection[], radius = HOTSPOT_POLYGON_RADIUS): Float32Array {
  const flat = contour.map((p): Point2 => [p.yaw, p.pitch]);
  const out: number[] = [];
  for (const [ia, ib, ic] of triangulatePolygon(flat)) {
    const [a, b, c] = [flat[ia], flat[ib], flat[ic]];
    const at = (i: number, j: number): Point2 => [
      a[0] + ((b[0] - a[0]) * i + (c[0] - a[0]) * j) / FILL_STEPS,
      a[1] + ((b[1] - a[1]) * i + (c[1] - a[1]) * j) / FILL_STEPS,
    ];
    const triangle = (...corners: Point2[]) => corners.forEach(([yaw, pitch]) => pushDirection(out, yaw, pitch, radius));
    for (let i = 0; i < FILL_STEPS; i += 1) {
      for (let j = 0; i + j < FILL_STEPS; j += 1) {
        triangle(at(i, j), at(i + 1, j), at(i, j + 1));
        if (i + j < FILL_STEPS - 1) triangle(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
      }
    }
  }
  return new Float32Array(out);
}

/** A band `width` degrees wide along every edge of the closed outline, 16 steps per edge. */
export function polygonRibbonPositions(contour: readonly ViewDirection[], width: number, radius = HOTSPOT_POLYGON_RADIUS): Float32Array {
  const out: number[] = [];
  const half = width / 2;
  for (let e = 0; e < contour.length; e += 1) {
    const a = contour[e];
    const b = contour[(e + 1) % contour.length];
    const dYaw = b.yaw - a.yaw;
    const dPitch = b.pitch - a.pitch;
    const squeeze = Math.max(0.2, Math.cos(((a.pitch + b.pitch) / 2) * DEG));
    const length = Math.hypot(dYaw * squeeze, dPitch) || 1;
    const normal: Point2 = [((-dPitch / length) * half) / squeeze, ((dYaw * squeeze) / length) * half];
    const extension: Point2 = [(dYaw / length) * half * squeeze, (dPitch / length) * half];
    for (let s = 0; s < EDGE_STEPS; s += 1) {
      const start = s / EDGE_STEPS;
      const end = (s + 1) / EDGE_STEPS;
      const back = s === 0 ? 1 : 0;
      const forward = s === EDGE_STEPS - 1 ? 1 : 0;
      const p0: Point2 = [a.yaw + dYaw * start - extension[0] * back, a.pitch + dPitch * start - extension[1] * back];
      const p1: Point2 = [a.yaw + dYaw * end + extension[0] * forward, a.pitch + dPitch * end + extension[1] * forward];
      const corner = (p: Point2, side: number): Point2 => [p[0] + normal[0] * side, p[1] + normal[1] * side];
      for (const [yaw, pitch] of [corner(p0, 1), corner(p0, -1), corner(p1, 1), corner(p0, -1), corner(p1, -1), corner(p1, 1)]) {
        pushDirection(out, yaw, pitch, radius);
      }
    }
  }
  return new Float32Array(out);
}
