// The explode rule of glTF models, shared by the editor's model view, the player's model stage and the
// VR panel. Nodes may carry the glTF extras `label` (the part's name) and `layerIndex` (its place in the
// exploded view); three.js's GLTFLoader puts them into each object's `userData`. These functions work
// on any object tree of that shape, so they need no three.js import.

export interface ExplodeNode {
  userData?: Record<string, unknown>;
  children?: readonly ExplodeNode[];
  parent?: ExplodeNode | null;
}

export interface ExplodeEntry<T extends ExplodeNode = ExplodeNode> {
  node: T;
  layerIndex: number;
}

/** The first non-blank text `label` in user data, walking from the object up through its parents. */
export function findPartLabel(object: ExplodeNode | null | undefined): string | undefined {
  for (let node = object; node; node = node.parent ?? undefined) {
    const label = node.userData?.label;
    if (typeof label === 'string' && label.trim() !== '') return label;
  }
  return undefined;
}

/** The first numeric `layerIndex` in a depth-first walk of the object's subtree, the object first. */
export function findLayerIndex(object: ExplodeNode | null | undefined): number | undefined {
  if (!object) return undefined;
  const stack: ExplodeNode[] = [object];
  while (stack.length > 0) {
    const node = stack.pop() as ExplodeNode;
    const index = node.userData?.layerIndex;
    if (typeof index === 'number' && Number.isFinite(index)) return index;
    const children = node.children ?? [];
    for (let i = children.length - 1; i >= 0; i -= 1) stack.push(children[i]);
  }
  return undefined;
}

/**
 * The node's children that have a layer index, when there are at least two; otherwise, when the node
 * has exactly one child, the entries of that child; otherwise none. A model wrapped in single-child
 * groups is so searched down to the level where its layers branch.
 */
export function collectExplodeEntries<T extends ExplodeNode>(node: T | null | undefined): ExplodeEntry<T>[] {
  for (let current: ExplodeNode | undefined = node ?? undefined; current; ) {
    const children = (current.children ?? []) as readonly T[];
    const entries: ExplodeEntry<T>[] = [];
    for (const child of children) {
      const layerIndex = findLayerIndex(child);
      if (layerIndex !== undefined) entries.push({ node: child, layerIndex });
    }
    if (entries.length >= 2) return entries;
    current = children.length === 1 ? children[0] : undefined;
  }
  return [];
}

export interface Vec3 {
  x: number;
  y: number;
  z: number;
}

const AXES = ['x', 'y', 'z'] as const;
/** Gap between neighbouring layers in the exploded view, as a share of the model's largest side. */
export const EXPLODE_SPACING = 0.16;

/** The axis along which the parts' own positions spread most (x, then y, then z on a tie). */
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
 * Each part's offset in the exploded view: along the explode axis by (its layer index − the mean index)
 * × the spacing, the spacing being 0.16 of the model's largest (unscaled) side. None for fewer than two parts.
 */
export function explodeOffsets(parts: ReadonlyArray<{ layerIndex: number; position: Vec3 }>, modelSize: Vec3): Vec3[] {
  if (parts.length < 2) return [];
  const mean = parts.reduce((sum, part) => sum + part.layerIndex, 0) / parts.length;
  const axis = explodeAxis(parts.map((part) => part.position));
  const spacing = EXPLODE_SPACING * Math.max(modelSize.x, modelSize.y, modelSize.z);
  return parts.map((part) => {
    const offset = { x: 0, y: 0, z: 0 };
    offset[axis] = (part.layerIndex - mean) * spacing;
    return offset;
  });
}
