import { describe, expect, it } from 'vitest';
import { directionOfPoint, sphericalPosition, wrapYaw, type ViewDirection } from '../../model.ts';
import {
  blendDirections,
  canRemoveCorner,
  CornerPresses,
  draggedPosition,
  easeInOutQuad,
  edgeMiddle,
  grabOffset,
  highlightOpacityTargets,
  isBeyondDragThreshold,
  pickOnSphere,
  shiftedShape,
  withCornerAdded,
  withoutCorner,
} from './editing.ts';

const CAMERA = { x: 0, y: 0, z: 0.1 };

describe('picking a direction', () => {
  it.each([
    [0, 0],
    [90, 0],
    [-90, 30],
    [179.5, -60],
    [-179.5, 12],
    [45, 88],
  ])('the point drawn at yaw %s, pitch %s is picked back from the camera', (yaw, pitch) => {
    // The ray from the camera (0.1 behind the centre) through the point the player draws at radius 8.
    const target = sphericalPosition(yaw, pitch, 8);
    const ray = { x: target.x - CAMERA.x, y: target.y - CAMERA.y, z: target.z - CAMERA.z };
    const picked = pickOnSphere(CAMERA, ray, 8);
    expect(picked.yaw).toBeCloseTo(yaw, 6);
    expect(picked.pitch).toBeCloseTo(pitch, 6);
  });
});

describe('dragging a marker', () => {
  /** Grabs a marker at the first picked point and drags it along the rest; answers every reported position. */
  function drag(hotspot: ViewDirection, picks: ViewDirection[]): ViewDirection[] {
    const offset = grabOffset(picks[0], hotspot);
    return picks.slice(1).map((picked) => draggedPosition(picked, offset));
  }
  const tenths = (points: ViewDirection[]) => points.map((p) => ({ yaw: Math.round(p.yaw * 10) / 10, pitch: Math.round(p.pitch * 10) / 10 }));

  it.each([
    // Grabbed 3° right of its centre; the pointer crosses the seam from 170 to −170.
    ['left to right over the seam', { yaw: 167, pitch: 8 }, [170, 175, 179, -179, -175], [172, 176, 178, -178]],
    // Grabbed across the seam: the marker at −178, the pointer at 179 (3° to its left).
    ['grabbed across the seam', { yaw: -178, pitch: 8 }, [179, -179, -170, 178], [-176, -167, -179]],
    ['right to left over the seam', { yaw: -172, pitch: 8 }, [-170, -178, 178, 171], [-180, 176, 169]],
  ])('%s: follows the pointer with the grab offset, yaws within −180…180', (_title, hotspot, yaws, expected) => {
    const moved = tenths(drag(hotspot, yaws.map((yaw) => ({ yaw, pitch: 10 }))));
    expect(moved).toEqual(expected.map((yaw) => ({ yaw, pitch: 8 })));
    for (const p of moved) expect(Math.abs(p.yaw)).toBeLessThanOrEqual(180);
  });

  it('moves nothing on the first move and stops at pitch ±89', () => {
    const offset = grabOffset({ yaw: 10, pitch: 80 }, { yaw: 10, pitch: 78 });
    expect(draggedPosition({ yaw: 10, pitch: 80 }, offset)).toEqual({ yaw: 10, pitch: 78 });
    expect(draggedPosition({ yaw: 10, pitch: 90 }, offset).pitch).toBe(88);
    expect(draggedPosition({ yaw: 10, pitch: 90 }, grabOffset({ yaw: 10, pitch: 80 }, { yaw: 10, pitch: 85 })).pitch).toBe(89);
    expect(draggedPosition({ yaw: 10, pitch: -90 }, { yaw: 0, pitch: 0 }).pitch).toBe(-89);
  });

  it.each([
    [{ x: 0, y: 0 }, { x: 3, y: 0 }, false],
    [{ x: 0, y: 0 }, { x: 4, y: 0 }, false],
    [{ x: 0, y: 0 }, { x: 3, y: 3 }, true],
    [{ x: 10, y: 10 }, { x: 10, y: 5 }, true],
  ])('a press at %o released at %o is a drag: %s', (down, up, dragged) => {
    expect(isBeyondDragThreshold(down, up)).toBe(dragged);
  });
});

describe('reshaping a highlight', () => {
  const triangle = [
    { yaw: 10, pitch: 0 },
    { yaw: 20, pitch: 0 },
    { yaw: 15, pitch: 10 },
  ];
  const quad = [...triangle, { yaw: 12, pitch: 12 }];

  it('removes a corner on a double press only while more than three remain', () => {
    const presses = new CornerPresses();
    // Triangle: the double press is seen, but the rule keeps all three corners.
    expect(presses.isDoublePress('h', 1, 1000)).toBe(false);
    expect(presses.isDoublePress('h', 1, 1200)).toBe(true);
    expect(canRemoveCorner(triangle)).toBe(false);
    expect(canRemoveCorner(quad)).toBe(true);
    expect(withoutCorner(quad, 1)).toEqual([quad[0], quad[2], quad[3]]);
  });

  it.each([
    ['too slow', 'h', 0, 351, false],
    ['just in time', 'h', 0, 350, true],
    ['another corner', 'h', 2, 100, false],
    ['another shape', 'k', 0, 100, false],
  ])('a second press %s is a double press: %s', (_title, hotspotId, index, later, double) => {
    const presses = new CornerPresses();
    presses.isDoublePress('h', 0, 5000);
    expect(presses.isDoublePress(hotspotId, index, 5000 + later)).toBe(double);
  });

  it('a third press after a double press starts afresh', () => {
    const presses = new CornerPresses();
    presses.isDoublePress('h', 0, 0);
    expect(presses.isDoublePress('h', 0, 100)).toBe(true);
    expect(presses.isDoublePress('h', 0, 200)).toBe(false);
  });

  it('adds the middle of an edge after its first corner, also on an edge over the seam', () => {
    expect(withCornerAdded(triangle, 2)).toEqual({ corners: [...triangle, { yaw: 12.5, pitch: 5 }], index: 3 });
    const seam = [
      { yaw: 170, pitch: 0 },
      { yaw: -170, pitch: 0 },
      { yaw: -175, pitch: 10 },
    ];
    expect(withCornerAdded(seam, 0).corners[1]).toEqual({ yaw: 180, pitch: 0 });
    expect(edgeMiddle({ yaw: -170, pitch: 0 }, { yaw: 176, pitch: 4 })).toEqual({ yaw: -177, pitch: 2 });
  });

  it('moves a whole shape, limiting the pitch so no corner leaves ±89 and wrapping yaws', () => {
    const top85 = [
      { yaw: 178, pitch: 85 },
      { yaw: -178, pitch: 70 },
      { yaw: 178, pitch: 70 },
    ];
    // Pressed at yaw 170, dragged 10° up and 6° to the right (over the seam).
    expect(shiftedShape(top85, { yaw: 170, pitch: 60 }, { yaw: 176, pitch: 70 })).toEqual([
      { yaw: -176, pitch: 89 },
      { yaw: -172, pitch: 74 },
      { yaw: -176, pitch: 74 },
    ]);
    expect(shiftedShape(triangle, { yaw: 175, pitch: 0 }, { yaw: -175, pitch: -3.25 })[0]).toEqual({ yaw: 20, pitch: -3.2 });
  });
});

describe('highlight opacities', () => {
  const look = { selected: false, hovered: false, hiddenUntilHover: false, pulse: false };
  it.each([
    ['at rest', look, { fill: 0.16, outline: 0.75, shadow: 0.22 }],
    ['selected', { ...look, selected: true }, { fill: 0.3, outline: 1, shadow: 0.22 }],
    ['hovered', { ...look, hovered: true }, { fill: 0.34, outline: 1, shadow: 0.22 }],
    ['hidden until hover', { ...look, hiddenUntilHover: true }, { fill: 0.06, outline: 0.35, shadow: 0.08 }],
    ['hidden until hover, hovered', { ...look, hiddenUntilHover: true, hovered: true }, { fill: 0.34, outline: 1, shadow: 0.22 }],
  ])('%s', (_title, state, expected) => {
    const targets = highlightOpacityTargets(state, 0);
    for (const key of ['fill', 'outline', 'shadow'] as const) expect(targets[key]).toBeCloseTo(expected[key], 9);
  });

  it('a pulsing shape breathes with sin(now / 420 ms)', () => {
    const peak = 420 * (Math.PI / 2);
    expect(highlightOpacityTargets({ ...look, pulse: true }, peak).fill).toBeCloseTo(0.28, 9);
    expect(highlightOpacityTargets({ ...look, pulse: true, hiddenUntilHover: true }, peak).fill).toBeCloseTo(0.16, 9);
  });
});

describe('focus turn', () => {
  it('eases in and out over the turn', () => {
    expect([0, 0.25, 0.5, 0.75, 1].map(easeInOutQuad)).toEqual([0, 0.125, 0.5, 0.875, 1]);
  });

  it('blends unit directions and ends exactly at the requested one', () => {
    const from = sphericalPosition(-170, 0, 1);
    const to = sphericalPosition(170, 20, 1);
    const middle = directionOfPoint(blendDirections(from, to, 0.5));
    // The short way round: through the seam, not through yaw 0.
    expect(Math.abs(wrapYaw(middle.yaw))).toBeGreaterThan(175);
    const end = directionOfPoint(blendDirections(from, to, 1));
    expect(end.yaw).toBeCloseTo(170, 9);
    expect(end.pitch).toBeCloseTo(20, 9);
  });
});
