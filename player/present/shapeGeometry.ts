// Pure geometry of the special hotspot shapes: where a floor marker lies on the pictured floor, and the
// triangles of a highlight's fill and edge ribbons on the sphere (also across the yaw seam, by
// unwrapping the contour's yaws first). Nothing here touches the page or three.js.

import { sphericalPosition } from '../../document/index.ts';
import { relativeLuminance } from './colour.ts';

export const FLOOR_ARROW_EYE_HEIGHT = 1.6;
export const HOTSPOT_POLYGON_RADIUS = 7.6;
export const FLOOR_ARROW_FLOW_MS = 1500;
export const ROOM_DEPTH = 7.4;
export const FILL_SUBDIVISIONS = 6;
export const RIBBON_STEPS = 16;

const DEG = Math.PI / 180;

export interface Direction {
  yaw: number;
  pitch: number;
}

export interface FloorPoint {
  /** The point on the pictured floor, pushed out to room depth. */
  point: { x: number; y: number; z: number };
  /** How much the marker is scaled to look as big as at eye height. */
  depthScale: number;
  /** The direction of the point, for page nodes. */
  yaw: number;
  pitch: number;
}

/** Where a floor ring or arrow lies: below the eye at its direction, at least 8° down (20° by default). */
export function floorPointFor(position: Partial<Direction> | undefined): FloorPoint {
  const yaw = Number.isFinite(position?.yaw) ? position!.yaw! : 0;
  const pitch = Number.isFinite(position?.pitch) ? Math.min(position!.pitch!, -8) : -20;
  const h = FLOOR_ARROW_EYE_HEIGHT;
  const d = Math.min(h / Math.tan(-pitch * DEG), Math.sqrt(ROOM_DEPTH * ROOM_DEPTH - h * h));
  const x = Math.sin(yaw * DEG) * d;
  const z = -Math.cos(yaw * DEG) * d;
  const depthScale = ROOM_DEPTH / Math.hypot(x, h, z);
  return {
    point: { x: x * depthScale, y: -h * depthScale, z: z * depthScale },
    depthScale,
    yaw,
    pitch: -Math.atan2(h, d) / DEG,
  };
}

/** Each yaw after the first moved by whole turns to lie within 180° of the one before. */
export function unwrapPolygonYaws(points: readonly Direction[]): Direction[] {
  const out: Direction[] = [];
  for (const point of points) {
    let yaw = point.yaw;
    const previous = out.at(-1);
    if (previous) {
      while (yaw - previous.yaw > 180) yaw -= 360;
      while (yaw - previous.yaw < -180) yaw += 360;
    }
    out.push({ yaw, pitch: point.pitch });
  }
  return out;
}

/** A highlight's colour: too dark a colour (linear luminance below 0.12) is drawn amber instead. */
export function highlightColour(hex: string): string {
  const luminance = relativeLuminance(hex);
  return luminance !== null && luminance < 0.12 ? '#f59e0b' : hex;
}

function pushPoint(out: number[], yaw: number, pitch: number, radius: number): void {
  const p = sphericalPosition(yaw, pitch, radius);
  out.push(p.x, p.y, p.z);
}

/** Triangulates a contour in (yaw, pitch): index triples into the contour. */
export type Triangulate = (contour: readonly Direction[]) => number[][];

/** The fill's triangles on the sphere: each triangle of the contour cut into a 6 × 6 grid. */
export function polygonFillPositions(contour: readonly Direction[], radius: number, triangulate: Triangulate): Float32Array {
  const out: number[] = [];
  const n = FILL_SUBDIVISIONS;
  for (const [ia, ib, ic] of triangulate(contour)) {
    const a = contour[ia!]!, b = contour[ib!]!, c = contour[ic!]!;
    const at = (i: number, j: number): Direction => ({
      yaw: a.yaw + ((b.yaw - a.yaw) * i) / n + ((c.yaw - a.yaw) * j) / n,
      pitch: a.pitch + ((b.pitch - a.pitch) * i) / n + ((c.pitch - a.pitch) * j) / n,
    });
    const triangle = (p: Direction, q: Direction, r: Direction) => {
      for (const v of [p, q, r]) pushPoint(out, v.yaw, v.pitch, radius);
    };
    for (let i = 0; i < n; i++) {
      for (let j = 0; i + j < n; j++) {
        triangle(at(i, j), at(i + 1, j), at(i, j + 1));
        if (i + j < n - 1) triangle(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
      }
    }
  }
  return new Float32Array(out);
}

/** A band `width` degrees wide along every edge of the closed contour, 16 steps per edge. */
export function polygonRibbonPositions(contour: readonly Direction[], radius: number, width: number): Float32Array {
  const out: number[] = [];
  const half = width / 2;
  for (let e = 0; e < contour.length; e++) {
    const a = contour[e]!;
    const b = contour[(e + 1) % contour.length]!;
    const squeeze = Math.max(0.2, Math.cos(((a.pitch + b.pitch) / 2) * DEG));
    const dYaw = b.yaw - a.yaw;
    const dx = dYaw * squeeze;
    const dy = b.pitch - a.pitch;
    const length = Math.hypot(dx, dy) || 1;
    const normal = { yaw: ((-dy / length) * half) / squeeze, pitch: (dx / length) * half };
    const extension = { yaw: (dYaw / length) * half * squeeze, pitch: (dy / length) * half };
    for (let s = 0; s < RIBBON_STEPS; s++) {
      const t0 = s / RIBBON_STEPS;
      const t1 = (s + 1) / RIBBON_STEPS;
      const back = s === 0 ? 1 : 0;
      const forward = s === RIBBON_STEPS - 1 ? 1 : 0;
      const p0 = { yaw: a.yaw + dYaw * t0 - extension.yaw * back, pitch: a.pitch + dy * t0 - extension.pitch * back };
      const p1 = { yaw: a.yaw + dYaw * t1 + extension.yaw * forward, pitch: a.pitch + dy * t1 + extension.pitch * forward };
      const corners = [
        [p0.yaw + normal.yaw, p0.pitch + normal.pitch],
        [p0.yaw - normal.yaw, p0.pitch - normal.pitch],
        [p1.yaw - normal.yaw, p1.pitch - normal.pitch],
        [p1.yaw + normal.yaw, p1.pitch + normal.pitch],
      ] as const;
      for (const k of [0, 1, 2, 0, 2, 3]) pushPoint(out, corners[k]![0], corners[k]![1], radius);
    }
  }
  return new Float32Array(out);
}

/** Standard-size factors of the shapes, from a hotspot's `iconSize`. */
export function floorRingPixels(iconSize: unknown): number {
  const size = Number.isFinite(iconSize) ? (iconSize as number) : 44;
  return Math.min(100, Math.max(24, Math.round(size * 1.4)));
}

export function sizeWithin(iconSize: unknown, max: number): number {
  const size = Number.isFinite(iconSize) ? (iconSize as number) : 44;
  return Math.min(max, Math.max(24, Math.round(size)));
}
