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
/** Gap between neighbouring layers, as a share of the model's largest side. */
const LAYER_SPACING = 0.16;
const AXES = ['x', 'y', 'z'] as const;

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

/** The axis along which the positions spread most (x before y before z on a tie). */
export function explodeAxis(positions: readonly Vec3[]): 'x' | 'y' | 'z' {
  let best: 'x' | 'y' | 'z' = 'x';
  let bestSpread = -Infinity;
  for (const axis of AXES) {
    const values = positions.map((p) => p[axis]);
    const spread = Math.max(...values) - Math.min(...values);
    if (spread > bestSpread) {
      best = axis;
      bestSpread = spread;
    }
  }
  return best;
}

/**
 * Each layer's offset from its position at load in the exploded view: along the explode axis, by its
 * layer index's distance from the mean index times the spacing. None for fewer than two layers.
 */
export function explodeOffsets(layers: ReadonlyArray<{ layerIndex: number; position: Vec3 }>, modelSize: Vec3): Vec3[] {
  if (layers.length < 2) return [];
  const mean = layers.reduce((sum, layer) => sum + layer.layerIndex, 0) / layers.length;
  const axis = explodeAxis(layers.map((layer) => layer.position));
  const spacing = LAYER_SPACING * largestSide(modelSize);
  return layers.map((layer) => {
    const offset = { x: 0, y: 0, z: 0 };
    offset[axis] = (layer.layerIndex - mean) * spacing;
    return offset;
  });
}
