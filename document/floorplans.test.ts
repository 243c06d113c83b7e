import { describe, expect, it } from 'vitest';
import {
  compassTurn,
  floorFollowingScene,
  floorIndexOfScene,
  floorTabLabel,
  mapFloors,
  mapLayoutOf,
  pinFraction,
  pinStyleOf,
  radarAngle,
  radarNeedsTurn,
  stepFloor,
} from './floorplans.ts';
import { floorplanPinNumber } from './queries.ts';
import type { FloorplanMarker, TourDocument } from './types.ts';

const pin = (id: string, sceneId: string, extra: Partial<FloorplanMarker> = {}): FloorplanMarker => ({ id, label: '', sceneId, x: 0.5, y: 0.5, ...extra });
const doc = (): Partial<TourDocument> => ({
  scenes: ['a', 'b', 'c', 'd'].map((id) => ({ id, name: id, panoramaAssetId: 'p', hotspots: [] })),
  assets: [{ id: 'plan', name: 'plan.png', kind: 'image', relativePath: 'assets/plan.png' }],
  floorplans: [
    { id: 'f1', name: 'Ground', assetId: 'plan', markers: [pin('1', 'a'), pin('2', 'gone'), pin('3', 'b'), pin('4', 'c'), pin('5', 'd')] },
    { id: 'f2', name: 'No picture', assetId: 'missing', markers: [pin('6', 'a')] },
    { id: 'f3', name: 'Only deleted scenes', assetId: 'plan', markers: [pin('7', 'gone')] },
    { id: 'f4', name: 'Upper', assetId: 'plan', markers: [pin('8', 'd', { x: Number.NaN }), pin('9', 'c')] },
  ],
});

describe('map floors', () => {
  it('counts plans with a picture and a pin on an existing scene, numbering pins over the full marker list', () => {
    const floors = mapFloors(doc());
    expect(floors.map((floor) => floor.floorplan.name)).toEqual(['Ground', 'Upper']);
    expect(floors[0]!.pins.map(({ marker, index }) => floorplanPinNumber(marker, index))).toEqual(['01', '03', '04', '05']);
    expect(floors[1]!.pins.map(({ marker }) => marker.id)).toEqual(['9']);
    expect(floors[0]!.source).toBe('assets/plan.png');
  });

  it('has no floors when the map is off', () => {
    expect(mapFloors({ ...doc(), viewer: { floorplanMinimap: false } as TourDocument['viewer'] })).toEqual([]);
  });

  it.each([
    ['a', 0],
    ['c', 0],
    ['gone', -1],
  ])('finds scene %s on floor %d', (sceneId, index) => {
    expect(floorIndexOfScene(mapFloors(doc()), sceneId)).toBe(index);
  });
});

describe('the radar', () => {
  it.each([
    [90, 0, 90],
    [90, 30, 120],
    [undefined, -45, -45],
    [Number.NaN, 10, 10],
  ])('heading %s with yaw %d turns to %d', (heading, yaw, angle) => {
    expect(radarAngle(heading, yaw)).toBe(angle);
  });

  it.each([
    [null, 0, true],
    [10, 10.29, false],
    [10, 10.3, true],
    [10, 9.6, true],
  ])('last %s, now %d: redraw %s', (last, angle, expected) => {
    expect(radarNeedsTurn(last, angle)).toBe(expected);
  });
});

describe('following the visitor', () => {
  it.each([
    ['d', 1, 0],
    ['c', 1, 0],
    ['gone', 1, 1],
  ])('scene %s with floor %d shown goes to floor %d', (sceneId, shown, expected) => {
    expect(floorFollowingScene(mapFloors(doc()), shown, sceneId)).toBe(expected);
  });

  it.each([
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [0, 1, -1, 0],
    [0, 0, 1, 0],
  ])('floor %d of %d stepped by %d is floor %d', (index, count, step, expected) => {
    expect(stepFloor(index, count, step as -1 | 1)).toBe(expected);
  });
});

describe('map settings read safely', () => {
  it.each([
    [{ mapLayout: 'side' }, 'side'],
    [{ mapLayout: 'corner' }, 'corner'],
    [{ mapLayout: 'dialog' }, 'dialog'],
    [{ mapLayout: 'sideways' }, 'dialog'],
    [undefined, 'dialog'],
  ])('layout %j is %s', (viewer, layout) => {
    expect(mapLayoutOf(viewer)).toBe(layout);
  });

  it.each([
    [0.25, 0.25],
    [-2, 0],
    [7, 1],
    [Number.NaN, 0.5],
    ['0.3', 0.5],
    [Number.POSITIVE_INFINITY, 0.5],
  ])('pin place %s is %d', (value, fraction) => {
    expect(pinFraction(value)).toBe(fraction);
  });

  it.each([
    [{ north: 30 }, 30],
    [{ north: 0 }, 0],
    [{}, null],
    [{ north: Number.NaN }, null],
    [{ north: '90' as unknown as number }, null],
  ])('compass of %j turns %s', (floorplan, turn) => {
    expect(compassTurn(floorplan)).toBe(turn);
  });

  it.each([
    [{ name: 'Ground' }, 0, 'Ground'],
    [{ name: '  ' }, 1, 'Floor 2'],
    [{}, 0, 'Floor 1'],
  ])('tab of %j at %d reads %s', (floorplan, index, label) => {
    expect(floorTabLabel(floorplan, index)).toBe(label);
  });

  it.each([
    ['number', 'number'],
    ['thumbnail', 'thumbnail'],
    ['dot', 'dot'],
    ['star', 'dot'],
    [undefined, 'dot'],
  ])('pin style %s draws as %s', (pinStyle, style) => {
    expect(pinStyleOf({ pinStyle: pinStyle as never })).toBe(style);
  });
});
