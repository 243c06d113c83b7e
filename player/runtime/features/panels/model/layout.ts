// The model stage's geometry rules, free of three.js: fitting any model into the same space, the
// explode axis and offsets, and the limits of turning and zooming.

export interface Vec3 {
  x: number;
  y: number;
  z: number;
}

export const CAMERA_DISTANCE = { min: 1.4, max: 8 } as const;
export const PITCH_LIMIT = 1.2;
/** The size the model's largest side is scaled to. */
const FIT_SIZE = 2.4;

export function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

export function clampDistance(distance: number): number {
  return clamp(distance, CAMERA_DISTANCE.min, CAMERA_DISTANCE.max);
}

export function clampPitch(pitch: number): number {
  return clamp(pitch, -PITCH_LIMIT, PITCH_LIMIT);
}

export function largestSide(size: Vec3): number {
  return Math.max(size.x, size.y, size.z);
}

/** Scale and position that centre a model of this bounding box and bring its largest side to one size. */
export function fitTransform(size: Vec3, centre: Vec3): { scale: number; position: Vec3 } {
  const scale = FIT_SIZE / (largestSide(size) || 1);
  return { scale, position: { x: -centre.x * scale, y: -centre.y * scale, z: -centre.z * scale } };
}

// The explode rule is the document's, shared with the editor's model view.
export { explodeAxis, explodeOffsets } from '../../../../../document/explode.ts';
