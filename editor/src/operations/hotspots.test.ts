import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { Hotspot, TourDocument } from '../model.ts';
import { deleteHotspot, deleteHotspotConfirmation } from './hotspots.ts';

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
