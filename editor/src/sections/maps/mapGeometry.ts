// The generated map's numbers and curves: the header counts, and each link drawn from card to card.

import type { NavigationEdge, TourDocument } from '../../model.ts';
import { getProjectAreas, getSceneAreaId, navigationEdges, unlinkedScenes } from '../../model.ts';
import { plural } from '../../words.ts';

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

/** The header's four counts, each with its label. */
export function mapCounts(document: TourDocument): Array<{ count: number; label: string }> {
  const edges = navigationEdges(document);
  const areas = getProjectAreas(document).length;
  const scenes = document.scenes.length;
  return [
    { count: areas, label: plural(areas, 'Area') },
    { count: scenes, label: plural(scenes, 'Scene') },
    { count: edges.length, label: plural(edges.length, 'Connection') },
    { count: unlinkedScenes(document, edges).length, label: 'Unlinked' },
  ];
}

export const EDGE_COLORS = ['#38bdf8', '#f59e0b', '#34d399', '#f472b6', '#a78bfa', '#fb7185'] as const;

/** An edge's colour: by its source scene's area position, modulo six. */
export function edgeColor(document: TourDocument, edge: NavigationEdge): string {
  const areas = getProjectAreas(document);
  const source = document.scenes.find((s) => s.id === edge.fromSceneId);
  const index = Math.max(0, areas.findIndex((a) => a.id === getSceneAreaId(document, source)));
  return EDGE_COLORS[index % EDGE_COLORS.length];
}

/** The sideways shift of an edge: ±7 px when the link also runs the other way (−7 for the source id that sorts first). */
export function edgeShift(edge: NavigationEdge, edges: readonly NavigationEdge[]): number {
  const twoWay = edges.some((e) => e.fromSceneId === edge.toSceneId && e.toSceneId === edge.fromSceneId);
  if (!twoWay) return 0;
  return edge.fromSceneId < edge.toSceneId ? -7 : 7;
}

export interface Curve {
  start: Point;
  control1: Point;
  control2: Point;
  end: Point;
}

/**
 * The curve from one card to another: mostly vertical pairs leave the source's bottom (or top) edge centre
 * for the target's top (or bottom) edge with control points max(40, half the vertical distance) away;
 * others leave the right (or left) edge with control points max(30, half the horizontal distance) away.
 * `shift` moves the whole curve sideways to its direction.
 */
export function edgeCurve(from: Box, to: Box, shift = 0): Curve {
  const a = { x: from.x + from.width / 2, y: from.y + from.height / 2 };
  const b = { x: to.x + to.width / 2, y: to.y + to.height / 2 };
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  if (Math.abs(dy) >= Math.abs(dx)) {
    const down = dy >= 0 ? 1 : -1;
    const start = { x: a.x + shift, y: a.y + (down * from.height) / 2 };
    const end = { x: b.x + shift, y: b.y - (down * to.height) / 2 };
    const pull = Math.max(40, Math.abs(dy) / 2) * down;
    return { start, control1: { x: start.x, y: start.y + pull }, control2: { x: end.x, y: end.y - pull }, end };
  }
  const right = dx >= 0 ? 1 : -1;
  const start = { x: a.x + (right * from.width) / 2, y: a.y + shift };
  const end = { x: b.x - (right * to.width) / 2, y: b.y + shift };
  const pull = Math.max(30, Math.abs(dx) / 2) * right;
  return { start, control1: { x: start.x + pull, y: start.y }, control2: { x: end.x - pull, y: end.y }, end };
}

export const curvePath = (c: Curve): string =>
  `M ${c.start.x} ${c.start.y} C ${c.control1.x} ${c.control1.y}, ${c.control2.x} ${c.control2.y}, ${c.end.x} ${c.end.y}`;
