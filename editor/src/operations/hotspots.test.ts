import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { Hotspot, TourDocument } from '../model.ts';
import { deleteHotspot, deleteHotspotConfirmation, moveHotspot, moveHotspotToView, updateHotspotPolygon } from './hotspots.ts';

const info = (id: string, label: string): Hotspot => ({ id, type: 'info', label, position: { yaw: 0, pitch: 0 } });

function twoRooms(): TourDocument {
  return {
    ...createTourDocument('Rooms'),
    scenes: [
      { id: 'a', name: 'A', panoramaAssetId: 'p', hotspots: [info('same', 'Desk'), info('lamp', 'Lamp')] },
      { id: 'b', name: 'B', panoramaAssetId: 'p', hotspots: [info('same', 'Door')] },
    ],
  };
}

describe('delete hotspot', () => {
  it('asks with its label', () => {
    expect(deleteHotspotConfirmation(twoRooms(), 'b', 'same')).toEqual({ title: 'Delete hotspot?', message: 'Delete hotspot "Door"?', confirmLabel: 'Delete' });
  });

  it('removes only the hotspot of the given scene and clears the selection', () => {
    const result = deleteHotspot(twoRooms(), 'a', 'same')!;
    expect(result.message).toBe('Deleted hotspot');
    expect(result.select).toEqual({ hotspotId: null });
    expect(result.document.scenes.map((s) => s.hotspots.map((h) => h.label))).toEqual([['Lamp'], ['Door']]);
  });

  it.each([
    ['a missing hotspot', 'a', 'gone'],
    ['a hotspot of another scene', 'b', 'lamp'],
    ['a missing scene', 'c', 'same'],
  ])('changes nothing for %s', (_name, sceneId, hotspotId) => {
    expect(deleteHotspot(twoRooms(), sceneId, hotspotId)).toBeNull();
    expect(deleteHotspotConfirmation(twoRooms(), sceneId, hotspotId)).toBeNull();
  });
});

describe('moving a hotspot', () => {
  it('writes the position through the position rule, as one incremental step', () => {
    const result = moveHotspot(twoRooms(), 'a', 'lamp', { yaw: 200, pitch: 12 })!;
    expect(result.message).toBe('Updated hotspot');
    expect(result.document.scenes[0].hotspots[1].position).toEqual({ yaw: 180, pitch: 12 });
  });

  it('keeps the missing coordinate', () => {
    expect(moveHotspot(twoRooms(), 'a', 'lamp', { pitch: -20 })!.document.scenes[0].hotspots[1].position).toEqual({ yaw: 0, pitch: -20 });
  });

  it('moves to the middle of the view with the camera rounded', () => {
    const result = moveHotspotToView(twoRooms(), 'b', 'same', { yaw: -44.6, pitch: 7.5 })!;
    expect(result.message).toBe('Moved the hotspot to the middle of the view');
    expect(result.document.scenes[1].hotspots[0].position).toEqual({ yaw: -45, pitch: 8 });
  });

  it('changes nothing for a hotspot that is gone', () => {
    expect(moveHotspot(twoRooms(), 'b', 'lamp', { yaw: 1 })).toBeNull();
  });
});

describe('editing highlight corners', () => {
  const square = [
    { yaw: -10, pitch: 10 },
    { yaw: 10, pitch: 10 },
    { yaw: 10, pitch: -10 },
    { yaw: -10, pitch: -10 },
  ];
  const withHighlight = (): TourDocument => {
    const doc = twoRooms();
    doc.scenes[0].hotspots[1] = { ...doc.scenes[0].hotspots[1], polygon: square, position: { yaw: 0, pitch: 0 } };
    return doc;
  };

  it.each([
    ['a moved corner', [{ yaw: -12, pitch: 10 }, ...square.slice(1)], 'Updated hotspot highlight', 4],
    ['an added corner', [...square, { yaw: 0, pitch: -14 }], 'Updated hotspot highlight', 5],
    ['a removed corner', square.slice(0, 3), 'Removed a highlight corner', 3],
    ['too few corners', square.slice(0, 2), 'Turned the highlight back into a marker', undefined],
  ])('%s', (_name, corners, message, count) => {
    const result = updateHotspotPolygon(withHighlight(), 'a', 'lamp', corners)!;
    expect(result.message).toBe(message);
    expect(result.document.scenes[0].hotspots[1].polygon?.length).toBe(count);
  });

  it('changes nothing for a hotspot that is gone', () => {
    expect(updateHotspotPolygon(withHighlight(), 'a', 'gone', square)).toBeNull();
  });
});
