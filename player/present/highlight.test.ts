import { describe, expect, it } from 'vitest';
import { directionOfPoint } from '../../document/index.ts';
import {
  colorLuminance,
  highlightColor,
  HOTSPOT_POLYGON_RADIUS,
  polygonFillPositions,
  polygonRibbonPositions,
  triangulatePolygon,
  unwrapPolygonYaws,
} from './highlight.ts';

/** The directions of every vertex of a position list. */
function vertexDirections(positions: Float32Array) {
  const out = [];
  for (let i = 0; i < positions.length; i += 3) out.push(directionOfPoint({ x: positions[i], y: positions[i + 1], z: positions[i + 2] }));
  return out;
}

describe('highlight colour', () => {
  it.each([
    ['near black turns amber', '#18181b', '#f59e0b'],
    ['a dark slate (dark in linear light) turns amber', '#475569', '#f59e0b'],
    ['a bright colour stays', '#60a5fa', '#60a5fa'],
    ['short form', '#fff', '#fff'],
    ['short dark form', '#123', '#f59e0b'],
    ['text that is no colour code stays', 'tomato', 'tomato'],
  ])('%s', (_title, iconColor, expected) => {
    expect(highlightColor({ type: 'info', iconColor })).toBe(expected);
  });

  it('uses the type colour without an own colour, and the luminance threshold 0.12', () => {
    expect(highlightColor({ type: 'info' })).toBe('#f59e0b');
    expect(highlightColor({ type: 'object' })).toBe('#0ea5e9');
    expect(colorLuminance('#ffffff')).toBeCloseTo(1, 9);
    // #626262 is just above 0.12 in linear light, #616161 just below.
    expect(colorLuminance('#626262')! > 0.12 && colorLuminance('#616161')! < 0.12).toBe(true);
    expect(highlightColor({ type: 'info', iconColor: '#626262' })).toBe('#626262');
    expect(highlightColor({ type: 'info', iconColor: '#616161' })).toBe('#f59e0b');
  });
});

describe('highlight geometry', () => {
  const seamSquare = [
    { yaw: 170, pitch: 10 },
    { yaw: -170, pitch: 10 },
    { yaw: -170, pitch: -10 },
    { yaw: 170, pitch: -10 },
  ];

  it('unwraps yaws across the seam into one continuous outline', () => {
    expect(unwrapPolygonYaws(seamSquare).map((p) => p.yaw)).toEqual([170, 190, 190, 170]);
  });

  it('fills a shape over the seam as one small patch, not a band round the sphere', () => {
    const fill = polygonFillPositions(unwrapPolygonYaws(seamSquare));
    // Two triangles of 36 each.
    expect(fill.length).toBe(2 * 36 * 9);
    for (const d of vertexDirections(fill)) {
      expect(Math.abs(d.yaw)).toBeGreaterThanOrEqual(170 - 1e-6);
      expect(Math.abs(d.pitch)).toBeLessThanOrEqual(10 + 1e-6);
    }
    for (let i = 0; i < fill.length; i += 3) expect(Math.hypot(fill[i], fill[i + 1], fill[i + 2])).toBeCloseTo(HOTSPOT_POLYGON_RADIUS, 5);
  });

  it('triangulates a concave outline without covering its notch', () => {
    // A "U": the notch between x 1…2 above y 1 stays empty.
    const u: [number, number][] = [[0, 0], [3, 0], [3, 3], [2, 3], [2, 1], [1, 1], [1, 3], [0, 3]];
    const triangles = triangulatePolygon(u);
    expect(triangles).toHaveLength(6);
    const area = triangles.reduce((sum, [a, b, c]) => {
      const [p, q, r] = [u[a], u[b], u[c]];
      return sum + Math.abs((q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])) / 2;
    }, 0);
    expect(area).toBeCloseTo(7, 9);
  });

  it('draws a band of the given width along every edge, 16 steps each', () => {
    const triangle = [
      { yaw: 0, pitch: 0 },
      { yaw: 10, pitch: 0 },
      { yaw: 5, pitch: 8 },
    ];
    const ribbon = polygonRibbonPositions(triangle, 0.9);
    expect(ribbon.length).toBe(3 * 16 * 6 * 3);
    // The first edge runs along the horizon: its band spans pitch −0.45…0.45 and reaches 0.45° past each end.
    const firstEdge = vertexDirections(ribbon.slice(0, 16 * 6 * 3));
    expect(Math.min(...firstEdge.map((d) => d.pitch))).toBeCloseTo(-0.45, 6);
    expect(Math.max(...firstEdge.map((d) => d.pitch))).toBeCloseTo(0.45, 6);
    expect(Math.min(...firstEdge.map((d) => d.yaw))).toBeCloseTo(-0.45, 6);
    expect(Math.max(...firstEdge.map((d) => d.yaw))).toBeCloseTo(10.45, 6);
  });
});
