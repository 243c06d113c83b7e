import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { Hotspot, TourDocument } from '../model.ts';
import { addConnection, connectionTargets, removeConnection, renameConnection } from './connections.ts';

const nav = (id: string, target: string): Hotspot => ({ id, type: 'navigation', label: id, position: { yaw: 0, pitch: 0 }, targetSceneId: target });
const info: Hotspot = { id: 'i', type: 'info', label: 'i', position: { yaw: 0, pitch: 0 } };

function plant(): TourDocument {
  return {
    ...createTourDocument('Plant'),
    scenes: [
      { id: 'a', name: 'Gate', panoramaAssetId: 'p', hotspots: [nav('ab1', 'b'), info, nav('ab2', 'b')] },
      { id: 'b', name: 'Yard', panoramaAssetId: 'p', hotspots: [] },
      { id: 'c', name: 'Office', panoramaAssetId: 'p', hotspots: [] },
    ],
  };
}
const hotspots = (d: TourDocument, id: string) => d.scenes.find((s) => s.id === id)!.hotspots;

describe('connections from the scene inspector', () => {
  it('offers the other scenes not linked yet', () => {
    expect(connectionTargets(plant(), 'a').map((s) => s.id)).toEqual(['c']);
    expect(connectionTargets(plant(), 'b').map((s) => s.id)).toEqual(['a', 'c']);
  });

  it('adds the connection hotspot named after the target, its yaw from the count of links', () => {
    const result = addConnection(plant(), 'a', 'c')!;
    expect(result.message).toBe('Added navigation to Office');
    const added = hotspots(result.document, 'a')[3];
    expect(added).toMatchObject({ type: 'navigation', label: 'Office', targetSceneId: 'c', position: { yaw: ((2 * 47) % 360) - 180, pitch: 0 } });
    expect(addConnection(plant(), 'a', 'a')).toBeNull();
  });

  it('removes every link of the source to the target and nothing else', () => {
    const result = removeConnection(plant(), 'a', 'b')!;
    expect(result.message).toBe('Removed navigation link');
    expect(hotspots(result.document, 'a').map((h) => h.id)).toEqual(['i']);
    expect(removeConnection(plant(), 'b', 'a')).toBeNull();
  });

  it.each([
    ['  To the yard', 'To the yard'],
    ['Yard  ', 'Yard  '],
    ['   ', 'Untitled'],
  ])('renames every link to the target: %j → %j', (text, label) => {
    const result = renameConnection(plant(), 'a', 'b', text)!;
    expect(result.message).toBe('Renamed navigation link');
    expect(hotspots(result.document, 'a').map((h) => h.label)).toEqual([label, 'i', label]);
  });
});
