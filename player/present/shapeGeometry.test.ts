import * as THREE from 'three';
import { describe, expect, it } from 'vitest';
import { directionOfPoint } from '../../document/index.ts';
import {
  floorPointFor,
  floorRingPixels,
  highlightColour,
  HOTSPOT_POLYGON_RADIUS,
  polygonFillPositions,
  polygonRibbonPositions,
  unwrapPolygonYaws,
  type Direction,
  type Triangulate,
} from './shapeGeometry.ts';

const triangulate: Triangulate = (contour) =>
  THREE.ShapeUtils.triangulateShape(contour.map((p) => new THREE.Vector2(p.yaw, p.pitch)), []);

function meshOf(positions: Float32Array): THREE.Mesh {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
  return new THREE.Mesh(geometry, new THREE.MeshBasicMaterial({ side: THREE.DoubleSide }));
}

function hitsToward(mesh: THREE.Mesh, yaw: number, pitch: number): boolean {
  const toRad = Math.PI / 180;
  const direction = new THREE.Vector3(Math.sin(yaw * toRad) * Math.cos(pitch * toRad), Math.sin(pitch * toRad), -Math.cos(yaw * toRad) * Math.cos(pitch * toRad));
  return new THREE.Raycaster(new THREE.Vector3(0, 0, 0), direction).intersectObject(mesh).length > 0;
}

describe('floor points', () => {
  // Flat distance of a floor point, never beyond the room (√(7.4² − 1.6²) ≈ 7.22).
  const flat = (pitch: number) => Math.min(1.6 / Math.tan((-pitch * Math.PI) / 180), Math.sqrt(7.4 ** 2 - 1.6 ** 2));
  it.each([
    ['authored at −3° lies where −8° would', -3, flat(-8)],
    ['authored at −30° lies at 1.6 / tan 30°', -30, flat(-30)],
    ['without a pitch lies at −20°', undefined, flat(-20)],
    ['authored at 0° lies where −8° would', 0, flat(-8)],
  ])('a floor marker %s', (_title, pitch, distance) => {
    const floor = floorPointFor({ yaw: 90, pitch });
    // The point is pushed out to room depth along its line of sight: its flat distance over its drop
    // keeps the ratio of the floor point.
    expect(Math.hypot(floor.point.x, floor.point.y, floor.point.z)).toBeCloseTo(7.4, 9);
    expect(Math.hypot(floor.point.x, floor.point.z) / -floor.point.y).toBeCloseTo(distance / 1.6, 9);
    expect(floor.point.x).toBeGreaterThan(0);
    expect(floor.point.z).toBeCloseTo(0, 9);
    expect(floor.pitch).toBeCloseTo((-Math.atan2(1.6, distance) * 180) / Math.PI, 9);
  });

  it('keeps a nearly level marker inside the room', () => {
    const floor = floorPointFor({ yaw: 0, pitch: -8.0001 });
    expect(floor.depthScale).toBeGreaterThanOrEqual(1);
  });

  it('draws a floor ring of icon size 100 at 100 px', () => {
    expect([floorRingPixels(100), floorRingPixels(44), floorRingPixels(10), floorRingPixels(undefined)]).toEqual([100, 62, 24, 62]);
  });
});

describe('highlights', () => {
  it('unwraps yaws so the contour never jumps across the seam', () => {
    expect(unwrapPolygonYaws([{ yaw: 170, pitch: 0 }, { yaw: -170, pitch: 0 }, { yaw: -175, pitch: 5 }, { yaw: 540, pitch: 5 }]).map((p) => p.yaw)).toEqual([
      170, 190, 185, 180,
    ]);
  });

  const seamSquare: Direction[] = [
    { yaw: 170, pitch: -10 },
    { yaw: -170, pitch: -10 },
    { yaw: -170, pitch: 10 },
    { yaw: 170, pitch: 10 },
  ];

  it('forms one small shape across the seam, not a band around the sphere', () => {
    const fill = meshOf(polygonFillPositions(unwrapPolygonYaws(seamSquare), HOTSPOT_POLYGON_RADIUS, triangulate));
    const positions = fill.geometry.getAttribute('position');
    for (let i = 0; i < positions.count; i++) {
      const { yaw } = directionOfPoint({ x: positions.getX(i), y: positions.getY(i), z: positions.getZ(i) });
      expect(Math.abs(yaw)).toBeGreaterThan(169.9);
    }
    // Two triangles of the square, 36 small triangles each.
    expect(positions.count).toBe(2 * 36 * 3);
  });

  it.each([
    [180, 0, true],
    [175, 5, true],
    [-172, -8, true],
    [0, 0, false],
    [160, 0, false],
    [180, 15, false],
  ])('a ray toward yaw %d pitch %d hits the seam-crossing fill: %s', (yaw, pitch, hit) => {
    const fill = meshOf(polygonFillPositions(unwrapPolygonYaws(seamSquare), HOTSPOT_POLYGON_RADIUS, triangulate));
    expect(hitsToward(fill, yaw, pitch)).toBe(hit);
  });

  it('wraps the outline around every edge, also the one that closes the loop', () => {
    const outline = meshOf(polygonRibbonPositions(unwrapPolygonYaws(seamSquare), HOTSPOT_POLYGON_RADIUS, 0.32));
    expect(outline.geometry.getAttribute('position').count).toBe(4 * 16 * 6);
    // Points along the four edges (off the seams between steps) are on the ribbon; the middle is not.
    for (const [yaw, pitch] of [[179.4, -10], [-170, 0.3], [180.6, 10], [170, -0.3]] as const) expect(hitsToward(outline, yaw, pitch)).toBe(true);
    expect(hitsToward(outline, 180, 0)).toBe(false);
  });

  it.each([
    ['#18181b', '#f59e0b'],
    ['#000000', '#f59e0b'],
    ['#22c55e', '#22c55e'],
    ['#ffffff', '#ffffff'],
  ])('draws %s as %s', (colour, drawn) => {
    expect(highlightColour(colour)).toBe(drawn);
  });
});
