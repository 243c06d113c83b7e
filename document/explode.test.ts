import { describe, expect, it } from 'vitest';
import { collectExplodeEntries, explodeAxis, explodeOffsets, findLayerIndex, findPartLabel, type ExplodeNode } from './index.ts';

function node(userData: Record<string, unknown>, ...children: ExplodeNode[]): ExplodeNode {
  const n: ExplodeNode = { userData, children };
  for (const child of children) child.parent = n;
  return n;
}

describe('explode rule', () => {
  it('finds the nearest non-blank label upwards and the first layer index downwards', () => {
    const leaf = node({ label: '  ' });
    const part = node({ label: 'LCD Panel' }, node({}, leaf), node({ layerIndex: 4 }));
    expect(findPartLabel(leaf)).toBe('LCD Panel');
    expect(findLayerIndex(part)).toBe(4);
    expect(findLayerIndex(node({ layerIndex: '3' }))).toBeUndefined();
    expect(findPartLabel(undefined)).toBeUndefined();
  });

  it('descends through single-child wrappers to where the layers branch', () => {
    const a = node({ layerIndex: 0 });
    const b = node({}, node({ layerIndex: 1 }));
    const wrapped = node({}, node({}, node({}, a, b, node({}))));
    expect(collectExplodeEntries(wrapped).map((e) => [e.node, e.layerIndex])).toEqual([
      [a, 0],
      [b, 1],
    ]);
    expect(collectExplodeEntries(node({}, node({ layerIndex: 1 }), node({})))).toEqual([]);
  });
});

describe('explode offsets', () => {
  const v = (x: number, y: number, z: number) => ({ x, y, z });
  it.each([
    [[v(0, 0, 0), v(0, 2, 0), v(0, 1, 1)], 'y'],
    [[v(0, 0, 0), v(0, 0, 3)], 'z'],
    [[v(1, 0, 0), v(0, 1, 0)], 'x'],
  ] as const)('spreads along the axis the parts already lie apart on: %j → %s', (positions, axis) => {
    expect(explodeAxis(positions)).toBe(axis);
  });

  it('moves two sibling parts with layer indexes 0 and 2 apart along that axis, by 0.16 of the largest side', () => {
    const offsets = explodeOffsets(
      [
        { layerIndex: 0, position: v(0, 0, -1) },
        { layerIndex: 2, position: v(0, 0, 1) },
      ],
      v(2, 5, 1),
    );
    expect(offsets.map((o) => [o.x, o.y, Number(o.z.toFixed(6))])).toEqual([
      [0, 0, -0.8],
      [0, 0, 0.8],
    ]);
    expect(explodeOffsets([{ layerIndex: 0, position: v(0, 0, 0) }], v(1, 1, 1))).toEqual([]);
  });
});
