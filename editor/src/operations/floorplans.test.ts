import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { TourDocument } from '../model.ts';
import {
  addPin,
  bearingOnPicture,
  coneHeading,
  deleteFloorplan,
  deleteFloorplanConfirmation,
  deletePin,
  deletePinConfirmation,
  movePin,
  pinFraction,
  renameFloorplan,
  setFloorplanSettings,
  unplacedScenes,
  updatePin,
} from './floorplans.ts';

function site(): TourDocument {
  return {
    ...createTourDocument('Campus'),
    scenes: [
      { id: 'lobby', name: 'Lobby', panoramaAssetId: 'p', hotspots: [] },
      { id: 'lab', name: 'Lab', panoramaAssetId: 'p', hotspots: [], initialView: { yaw: 30, pitch: 0, fov: 75 } },
      { id: 'roof', name: 'Roof', panoramaAssetId: 'p', hotspots: [] },
    ],
    floorplans: [
      { id: 'ground', name: 'Ground', assetId: 'a1', markers: [{ id: 'm1', label: 'Lobby', sceneId: 'lobby', x: 0.2, y: 0.3, number: 'A1' }] },
      { id: 'upper', name: 'Upper', assetId: 'a2', markers: [] },
    ],
  };
}
const pins = (d: TourDocument, id = 'ground') => d.floorplans.find((f) => f.id === id)!.markers;

describe('floor-plan pins', () => {
  it.each([
    [0.5, 0.25, 0.5, 0.25],
    [-0.2, 1.7, 0, 1],
    [0.123456, 0.99995, 0.1235, 1],
    [Number.NaN, 0.5, 0, 0.5],
  ])('a click at (%d, %d) stores (%d, %d)', (x, y, sx, sy) => {
    const result = addPin(site(), 'upper', 'lab', x, y)!;
    expect(result.message).toBe('Added Lab to floorplan');
    const [pin] = pins(result.document, 'upper');
    expect(pin).toMatchObject({ label: 'Lab', sceneId: 'lab', x: sx, y: sy });
    expect(pin.id).toMatch(/^floorplan-marker-/);
  });

  it('adds nothing for a missing scene or map', () => {
    expect(addPin(site(), 'upper', 'gone', 0.5, 0.5)).toBeNull();
    expect(addPin(site(), 'gone', 'lab', 0.5, 0.5)).toBeNull();
  });

  it('pins a scene once per map: a click with a placed scene adds no second pin', () => {
    expect(addPin(site(), 'ground', 'lobby', 0.6, 0.6)).toBeNull();
    const once = addPin(site(), 'upper', 'lobby', 0.5, 0.5)!.document;
    expect(addPin(once, 'upper', 'lobby', 0.7, 0.7)).toBeNull();
    expect(addPin(once, 'ground', 'lab', 0.5, 0.5)).not.toBeNull();
  });

  it('a drop moves the pin, clamped', () => {
    const result = movePin(site(), 'ground', 'm1', 1.2, 0.4)!;
    expect(result.message).toBe('Moved floorplan pin');
    expect(pins(result.document)[0]).toMatchObject({ x: 1, y: 0.4 });
    expect(movePin(site(), 'ground', 'nope', 0, 0)).toBeNull();
  });

  it.each([
    [{ label: '  Front desk  ' }, { label: 'Front desk' }],
    [{ label: '   ' }, { label: 'Untitled pin' }],
    [{ number: ' 12345 ' }, { number: '1234' }],
    [{ number: '  ' }, { number: undefined }],
    [{ heading: 359.6 }, { heading: 0 }],
    [{ heading: -90 }, { heading: 270 }],
    [{ heading: 725.2 }, { heading: 5 }],
    [{ sceneId: 'roof' }, { sceneId: 'roof' }],
    [{ sceneId: 'gone' }, { sceneId: 'lobby' }],
  ])('update %j', (changes, expected) => {
    const result = updatePin(site(), 'ground', 'm1', changes)!;
    expect(result.message).toBe('Updated floorplan pin');
    const pin = pins(result.document)[0];
    for (const [key, value] of Object.entries(expected)) {
      if (value === undefined) expect(pin).not.toHaveProperty(key);
      else expect(pin).toHaveProperty(key, value);
    }
  });

  it('asks before deleting a pin and names it in the message', () => {
    expect(deletePinConfirmation(site(), 'ground', 'm1')).toEqual({ title: 'Delete floorplan pin?', message: 'Delete floorplan pin "Lobby"?', confirmLabel: 'Delete' });
    const result = deletePin(site(), 'ground', 'm1')!;
    expect(result.message).toBe('Deleted floorplan pin Lobby');
    expect(pins(result.document)).toEqual([]);
    expect(deletePin(site(), 'ground', 'nope')).toBeNull();
    expect(deletePinConfirmation(site(), 'ground', 'nope')).toBeNull();
  });

  it('quick picks are the scenes without a pin on this map', () => {
    expect(unplacedScenes(site(), 'ground').map((s) => s.id)).toEqual(['lab', 'roof']);
    expect(unplacedScenes(site(), 'upper').map((s) => s.id)).toEqual(['lobby', 'lab', 'roof']);
  });
});

describe('view cone and compass directions', () => {
  it.each([
    [0, -10, 0],
    [10, 0, 90],
    [0, 10, 180],
    [-10, 0, 270],
    [10, -10, 45],
  ])('pointer offset (%d, %d) lies at %d° from the picture’s up', (dx, dy, bearing) => {
    expect(bearingOnPicture(dx, dy)).toBeCloseTo(bearing);
  });

  it.each([
    [10, 0, 0, 90],
    [10, 0, 30, 60],
    [0, -10, 30, 330],
    [-10, 0, -45, 315],
    [0, 10, 200.4, 340],
  ])('pointer (%d, %d) with the scene starting at yaw %d stores heading %d', (dx, dy, yaw, heading) => {
    expect(coneHeading(dx, dy, yaw)).toBe(heading);
  });
});

describe('maps', () => {
  it('renames with a trimmed name and keeps the old one for a blank', () => {
    expect(renameFloorplan(site(), 'ground', '  Ground floor ')!.document.floorplans[0].name).toBe('Ground floor');
    const blank = renameFloorplan(site(), 'ground', '   ')!;
    expect(blank.message).toBe('Updated map name');
    expect(blank.document.floorplans[0].name).toBe('Ground');
  });

  it.each([
    [{ compass: true }, 0],
    [{ north: 400.4 }, 40],
    [{ north: -30 }, 330],
    [{ north: null }, undefined],
    [{ compass: false }, undefined],
  ] as const)('settings %j leave north at %s', (changes, north) => {
    const withNorth = setFloorplanSettings(site(), 'ground', { north: 120 })!.document;
    const result = setFloorplanSettings(withNorth, 'ground', changes)!;
    expect(result.message).toBe('Updated map settings');
    if (north === undefined) expect(result.document.floorplans[0]).not.toHaveProperty('north');
    else expect(result.document.floorplans[0].north).toBe(north);
  });

  it('merges type, pin style and colour, keeping the pins', () => {
    const plan = setFloorplanSettings(site(), 'ground', { kind: 'site', pinStyle: 'number', pinColor: '#ff0000' })!.document.floorplans[0];
    expect(plan).toMatchObject({ kind: 'site', pinStyle: 'number', pinColor: '#ff0000' });
    expect(plan.markers).toHaveLength(1);
  });

  it('asks with the pin count, keeps the picture asset and selects the next map', () => {
    expect(deleteFloorplanConfirmation(site(), 'ground')!.message).toBe(
      'Delete floorplan "Ground" and its 1 pin? The underlying image asset is kept in the asset library.',
    );
    expect(deleteFloorplanConfirmation(site(), 'upper')!.message).toContain('and its 0 pins?');
    const d = { ...site(), assets: [{ id: 'a1', name: 'g.png', kind: 'floorplan' as const, relativePath: 'images/g.png' }] };
    const result = deleteFloorplan(d, 'ground')!;
    expect(result.message).toBe('Deleted map Ground');
    expect(result.document.floorplans.map((f) => f.id)).toEqual(['upper']);
    expect(result.document.assets.map((a) => a.id)).toEqual(['a1']);
    expect(result.select).toEqual({ floorplanId: 'upper' });
    expect(deleteFloorplan(result.document, 'upper')!.select).toEqual({ floorplanId: null });
  });
});
