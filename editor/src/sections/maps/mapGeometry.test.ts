import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../../model.ts';
import type { Hotspot, TourDocument } from '../../model.ts';
import { EDGE_COLORS, edgeColor, edgeCurve, edgeShift, mapCounts } from './mapGeometry.ts';

const nav = (target: string): Hotspot => ({ id: `to-${target}`, type: 'navigation', label: target, position: { yaw: 0, pitch: 0 }, targetSceneId: target });

function campus(): TourDocument {
  return {
    ...createTourDocument('Campus'),
    areas: Array.from({ length: 7 }, (_, i) => ({ id: `area${i}`, name: `Area ${i}` })),
    scenes: [
      { id: 'a', name: 'A', areaId: 'area0', panoramaAssetId: 'p', hotspots: [nav('b')] },
      { id: 'b', name: 'B', areaId: 'area1', panoramaAssetId: 'p', hotspots: [nav('a'), nav('a')] },
      { id: 'c', name: 'C', areaId: 'area6', panoramaAssetId: 'p', hotspots: [nav('a')] },
      { id: 'd', name: 'D', areaId: 'area2', panoramaAssetId: 'p', hotspots: [] },
    ],
  };
}

describe('generated map', () => {
  it('counts areas, scenes, distinct connections and unlinked scenes, with singular labels for one', () => {
    expect(mapCounts(campus())).toEqual([
      { count: 7, label: 'Areas' },
      { count: 4, label: 'Scenes' },
      { count: 3, label: 'Connections' },
      { count: 1, label: 'Unlinked' },
    ]);
    const one = { ...createTourDocument('x'), scenes: [{ id: 'a', name: 'A', panoramaAssetId: 'p', hotspots: [] }] };
    expect(mapCounts(one).map((c) => c.label)).toEqual(['Area', 'Scene', 'Connections', 'Unlinked']);
  });

  it('colours an edge by its source area position modulo six', () => {
    const d = campus();
    expect(edgeColor(d, { id: 'x', fromSceneId: 'b', toSceneId: 'a' })).toBe(EDGE_COLORS[1]);
    expect(edgeColor(d, { id: 'x', fromSceneId: 'c', toSceneId: 'a' })).toBe(EDGE_COLORS[0]);
  });

  it('shifts two-way links apart, −7 for the source id that sorts first', () => {
    const edges = [
      { id: 'a->b', fromSceneId: 'a', toSceneId: 'b' },
      { id: 'b->a', fromSceneId: 'b', toSceneId: 'a' },
      { id: 'c->a', fromSceneId: 'c', toSceneId: 'a' },
    ];
    expect(edges.map((e) => edgeShift(e, edges))).toEqual([-7, 7, 0]);
  });

  const card = (x: number, y: number) => ({ x, y, width: 100, height: 60 });
  it.each([
    ['straight down', card(0, 0), card(0, 200), { start: [50, 60], c1: [50, 160], c2: [50, 100], end: [50, 200] }],
    ['down, short: pull at least 40', card(0, 0), card(20, 50), { start: [50, 60], c1: [50, 100], c2: [70, 10], end: [70, 50] }],
    ['up', card(0, 300), card(0, 0), { start: [50, 300], c1: [50, 150], c2: [50, 210], end: [50, 60] }],
    ['right', card(0, 0), card(300, 10), { start: [100, 30], c1: [250, 30], c2: [150, 40], end: [300, 40] }],
    ['left, short: pull at least 30', { x: 40, y: 0, width: 20, height: 60 }, { x: 0, y: 0, width: 20, height: 60 }, { start: [40, 30], c1: [10, 30], c2: [50, 30], end: [20, 30] }],
    ['left, far', card(300, 0), card(0, 0), { start: [300, 30], c1: [150, 30], c2: [250, 30], end: [100, 30] }],
    ['diagonal tie goes vertical', card(0, 0), card(100, 100), { start: [50, 60], c1: [50, 110], c2: [150, 50], end: [150, 100] }],
  ])('%s', (_name, from, to, expected) => {
    const c = edgeCurve(from, to);
    expect([c.start, c.control1, c.control2, c.end].map((p) => [p.x, p.y])).toEqual([expected.start, expected.c1, expected.c2, expected.end]);
  });

  it('moves a shifted curve sideways to its direction', () => {
    expect(edgeCurve(card(0, 0), card(0, 200), -7).start).toEqual({ x: 43, y: 60 });
    expect(edgeCurve(card(0, 0), card(300, 0), 7).end).toEqual({ x: 300, y: 37 });
  });
});
