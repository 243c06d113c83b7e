import { describe, expect, it } from 'vitest';
import { clampDistance, clampPitch, explodeAxis, explodeOffsets, fitTransform } from './layout.ts';
import { linkLoaderSource } from './runtime.ts';

const v = (x: number, y: number, z: number) => ({ x, y, z });

describe('model stage layout', () => {
  it.each([
    ['100 units', v(100, 40, 20), v(50, 20, 10)],
    ['0.01 units', v(0.01, 0.004, 0.002), v(0.005, 0.002, 0.001)],
  ])('fits a model %s large into the same space, centred', (_name, size, centre) => {
    const fit = fitTransform(size, centre);
    expect(Math.max(size.x, size.y, size.z) * fit.scale).toBeCloseTo(2.4, 9);
    expect(fit.position.x).toBeCloseTo(-1.2, 9);
    expect(fit.position.y).toBeCloseTo(-0.48, 9);
    expect(fit.position.z).toBeCloseTo(-0.24, 9);
  });

  it('scales a model of no size by 2.4 instead of dividing by zero', () => {
    expect(fitTransform(v(0, 0, 0), v(1, 2, 3))).toEqual({ scale: 2.4, position: { x: -2.4, y: -4.8, z: expect.closeTo(-7.2, 9) } });
  });

  it.each([
    ['x', [v(0, 0, 0), v(2, 1, 1), v(1, 0.5, 0)], 'x'],
    ['y', [v(0, 0, 0), v(0.1, 3, 0), v(0, 1, 0.2)], 'y'],
    ['z (the sample television)', [v(0, 0, -0.1), v(0, 0, 0), v(0, 0, 0.1)], 'z'],
    ['x on a tie with y and z', [v(0, 0, 0), v(1, 1, 1)], 'x'],
    ['y on a tie with z', [v(0, 0, 0), v(0, 1, 1)], 'y'],
  ] as const)('explodes along the axis of largest spread: %s', (_name, positions, axis) => {
    expect(explodeAxis(positions)).toBe(axis);
  });

  it('offsets each layer by its distance from the mean index times 0.16 of the largest side', () => {
    const layers = [
      { layerIndex: 0, position: v(0, 0, 0) },
      { layerIndex: 1, position: v(0, 0.5, 0) },
      { layerIndex: 3, position: v(0, 1, 0) },
    ];
    const offsets = explodeOffsets(layers, v(2, 5, 1));
    // mean index 4/3, spacing 0.16 × 5 = 0.8, along y
    expect(offsets.map((o) => [o.x, o.z])).toEqual([[0, 0], [0, 0], [0, 0]]);
    expect(offsets.map((o) => o.y)).toEqual([-4 / 3 * 0.8, -1 / 3 * 0.8, (5 / 3) * 0.8].map((n) => expect.closeTo(n, 9)));
  });

  it('leaves a model with one layer assembled', () => {
    expect(explodeOffsets([{ layerIndex: 0, position: v(0, 0, 0) }], v(1, 1, 1))).toEqual([]);
  });

  it.each([
    [1.0, 1.4],
    [1.4, 1.4],
    [3.4, 3.4],
    [8, 8],
    [9.25, 8],
  ])('keeps the camera distance %d within 1.4…8 → %d', (distance, expected) => {
    expect(clampDistance(distance)).toBe(expected);
  });

  it('stops wheel steps of 0.25 at 1.4 and 8', () => {
    let near = 3.4;
    for (let i = 0; i < 40; i++) near = clampDistance(near - 0.25);
    let far = 3.4;
    for (let i = 0; i < 40; i++) far = clampDistance(far + 0.25);
    expect([near, far]).toEqual([1.4, 8]);
  });

  it.each([
    [-2, -1.2],
    [0.3, 0.3],
    [1.5, 1.2],
  ])('keeps the pitch %d within ±1.2 → %d', (pitch, expected) => {
    expect(clampPitch(pitch)).toBe(expected);
  });
});

describe('model runtime linking', () => {
  it('points every three.js import and the utilities import at the in-memory addresses', () => {
    const source = [
      "import { Mesh } from 'three';",
      "import { toTrianglesDrawMode } from '../utils/BufferGeometryUtils.js';",
      "import { Color } from 'three';",
    ].join('\n');
    expect(linkLoaderSource(source, 'blob:three', 'blob:utils')).toBe(
      ["import { Mesh } from 'blob:three';", "import { toTrianglesDrawMode } from 'blob:utils';", "import { Color } from 'blob:three';"].join('\n'),
    );
  });
});
