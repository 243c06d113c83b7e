// The arithmetic of editing on the panorama: where a pointer ray meets the photo, how a grabbed marker
// follows the pointer (also across the seam behind the viewer), how corners of a highlight are added,
// removed and moved, how highlight opacities ease, and how a focus turn blends two directions.

import { directionOfPoint, translatePolygon, wrapYaw, type Point3, type ViewDirection } from '../../model.ts';

/** Moves farther than this (px) between pointer-down and click make a gesture a drag. */
export const DRAG_THRESHOLD_PX = 4;
/** A dragged marker stays this far (degrees) from the poles. */
export const HOTSPOT_PITCH_LIMIT = 89;
/** A second press on the same corner handle within this time removes the corner. */
export const CORNER_DOUBLE_PRESS_MS = 350;
export const FOCUS_TURN_MS = 500;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
const round1 = (value: number) => Math.round(value * 10) / 10 || 0;

/** Whether the pointer went more than the drag threshold away from where it was pressed. */
export function isBeyondDragThreshold(down: { x: number; y: number }, now: { x: number; y: number }): boolean {
  return Math.hypot(now.x - down.x, now.y - down.y) > DRAG_THRESHOLD_PX;
}

/**
 * Where a ray from `origin` (inside the sphere) along `direction` meets the sphere of `radius` around the
 * centre, as a yaw and pitch of that point seen from the centre.
 */
export function pickOnSphere(origin: Point3, direction: Point3, radius: number): ViewDirection {
  const length = Math.hypot(direction.x, direction.y, direction.z) || 1;
  const d = { x: direction.x / length, y: direction.y / length, z: direction.z / length };
  const b = origin.x * d.x + origin.y * d.y + origin.z * d.z;
  const c = origin.x ** 2 + origin.y ** 2 + origin.z ** 2 - radius * radius;
  const t = -b + Math.sqrt(Math.max(0, b * b - c));
  return directionOfPoint({ x: origin.x + d.x * t, y: origin.y + d.y * t, z: origin.z + d.z * t });
}

/** The offset between the picked point and the grabbed marker, taken on the first move of a drag. */
export function grabOffset(picked: ViewDirection, hotspot: ViewDirection): ViewDirection {
  return { yaw: wrapYaw(picked.yaw - hotspot.yaw), pitch: picked.pitch - hotspot.pitch };
}

/** Where a grabbed marker goes for a picked point: under the pointer as it was grabbed, short of the poles. */
export function draggedPosition(picked: ViewDirection, offset: ViewDirection): ViewDirection {
  return {
    yaw: wrapYaw(picked.yaw - offset.yaw),
    pitch: clamp(picked.pitch - offset.pitch, -HOTSPOT_PITCH_LIMIT, HOTSPOT_PITCH_LIMIT),
  };
}

/** A corner moved to a picked point, rounded to 0.1°. */
export function cornerAt(picked: ViewDirection): ViewDirection {
  return { yaw: round1(wrapYaw(picked.yaw)), pitch: round1(picked.pitch) };
}

/** The corners with one of them replaced. */
export function withCorner(corners: readonly ViewDirection[], index: number, corner: ViewDirection): ViewDirection[] {
  return corners.map((c, i) => (i === index ? corner : c));
}

/** A whole shape moved by the way the pointer went since it was pressed on the shape. */
export function shiftedShape(start: readonly ViewDirection[], pressedAt: ViewDirection, picked: ViewDirection): ViewDirection[] {
  return translatePolygon(start, wrapYaw(picked.yaw - pressedAt.yaw), picked.pitch - pressedAt.pitch);
}

/** The middle of the edge from `a` to `b`, taken the short way round. */
export function edgeMiddle(a: ViewDirection, b: ViewDirection): ViewDirection {
  let yaw = b.yaw;
  while (yaw - a.yaw > 180) yaw -= 360;
  while (yaw - a.yaw < -180) yaw += 360;
  return { yaw: wrapYaw((a.yaw + yaw) / 2), pitch: (a.pitch + b.pitch) / 2 };
}

/** The corners with the middle of edge `edge` (from corner `edge` to the next) inserted after its first corner. */
export function withCornerAdded(corners: readonly ViewDirection[], edge: number): { corners: ViewDirection[]; index: number } {
  const middle = edgeMiddle(corners[edge], corners[(edge + 1) % corners.length]);
  const next = [...corners];
  next.splice(edge + 1, 0, middle);
  return { corners: next, index: edge + 1 };
}

/** A shape keeps at least three corners. */
export function canRemoveCorner(corners: readonly ViewDirection[]): boolean {
  return corners.length > 3;
}

export function withoutCorner(corners: readonly ViewDirection[], index: number): ViewDirection[] {
  return corners.filter((_, i) => i !== index);
}

/**
 * Remembers the last press on a corner handle and tells whether a press is the second of a double press
 * (same shape, same corner, within 350 ms).
 */
export class CornerPresses {
  private last: { hotspotId: string; index: number; at: number } | null = null;

  isDoublePress(hotspotId: string, index: number, at: number): boolean {
    const last = this.last;
    const double = last !== null && last.hotspotId === hotspotId && last.index === index && at - last.at <= CORNER_DOUBLE_PRESS_MS;
    this.last = double ? null : { hotspotId, index, at };
    return double;
  }
}

export interface HighlightOpacities {
  fill: number;
  outline: number;
  shadow: number;
}

export interface HighlightLook {
  selected: boolean;
  hovered: boolean;
  /** The shape shows only faintly until pointed at (`polygonHighlight` "hover"). */
  hiddenUntilHover: boolean;
  pulse: boolean;
}

/** The opacities a highlight eases toward; `now` in ms drives the pulse. */
export function highlightOpacityTargets(look: HighlightLook, now: number): HighlightOpacities {
  const f = look.pulse ? 0.5 + 0.5 * Math.sin(now / 420) : 0;
  const lit = look.selected || look.hovered;
  const fill = look.selected ? 0.3 : look.hovered ? 0.34 : look.hiddenUntilHover ? 0.06 + 0.1 * f : 0.16 + 0.12 * f;
  const outline = lit ? 1 : look.hiddenUntilHover ? 0.35 : 0.75;
  const shadow = look.hiddenUntilHover && !lit ? 0.08 : 0.22;
  return { fill, outline, shadow };
}

/** One frame of easing: a quarter of the way toward the target. */
export function easeOpacity(current: number, target: number): number {
  return current + (target - current) * 0.25;
}

export function easeInOutQuad(t: number): number {
  const x = clamp(t, 0, 1);
  return x < 0.5 ? 2 * x * x : 1 - (-2 * x + 2) ** 2 / 2;
}

/** The unit direction a fraction `e` of the way from one unit direction to another (normalised blend). */
export function blendDirections(from: Point3, to: Point3, e: number): Point3 {
  const x = from.x + (to.x - from.x) * e;
  const y = from.y + (to.y - from.y) * e;
  const z = from.z + (to.z - from.z) * e;
  const length = Math.hypot(x, y, z);
  return length > 1e-9 ? { x: x / length, y: y / length, z: z / length } : to;
}
