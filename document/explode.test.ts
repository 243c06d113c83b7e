import { describe, expect, it } from 'vitest';
import { collectExplodeEntries, findLayerIndex, findPartLabel, type ExplodeNode } from './index.ts';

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
