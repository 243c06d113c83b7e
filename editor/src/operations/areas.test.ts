import { describe, expect, it } from 'vitest';
import { createTourDocument, defaultGuidedTour } from '../model.ts';
import type { Hotspot, TourDocument, TourScene } from '../model.ts';
import { addArea, canDeleteArea, deleteArea, deleteAreaConfirmations, renameArea } from './areas.ts';

const link = (id: string, targetSceneId: string): Hotspot => ({ id, type: 'navigation', label: id, position: { yaw: 0, pitch: 0 }, targetSceneId });
const scene = (id: string, areaId: string | undefined, hotspots: Hotspot[] = []): TourScene => ({ id, name: id, areaId, panoramaAssetId: 'p', hotspots });

/** Areas Ground (g1), Upper (u1, u2) and Roof (empty); g1 links up, and the tour starts upstairs. */
function building(): TourDocument {
  return {
    ...createTourDocument('Building'),
    areas: [{ id: 'ground', name: 'Ground' }, { id: 'upper', name: 'Upper' }, { id: 'roof', name: 'Roof' }],
    scenes: [scene('g1', 'ground', [link('up', 'u1'), link('self', 'g1')]), scene('u1', 'upper', [link('down', 'g1')]), scene('u2', 'stale-area')],
    guidedTour: { ...defaultGuidedTour(), stops: [{ id: 'a', sceneId: 'u1', durationSeconds: 8 }, { id: 'b', sceneId: 'g1', durationSeconds: 8 }] },
    settings: { startSceneId: 'u1' },
  };
}

describe('delete area', () => {
  it('asks once for an empty area and twice for one with scenes, counting scenes whose stale area reads as the first', () => {
    expect(deleteAreaConfirmations(building(), 'roof')).toEqual({
      area: { title: 'Delete area?', message: 'Delete area "Roof"?', confirmLabel: 'Delete area' },
      scenes: null,
    });
    expect(deleteAreaConfirmations(building(), 'ground')).toEqual({
      area: { title: 'Delete area?', message: 'Delete area "Ground"? It contains 2 scenes.', confirmLabel: 'Delete area' },
      scenes: {
        title: 'Delete its scenes too?',
        message: `"Ground" contains 2 scenes. Delete them permanently, or keep them (they'll move to the next area)?`,
        confirmLabel: 'Delete scenes',
      },
    });
    expect(deleteAreaConfirmations(building(), 'upper')?.area.message).toBe('Delete area "Upper"? It contains 1 scene.');
  });

  it('is offered only while another area remains', () => {
    const single = { ...building(), areas: [{ id: 'ground', name: 'Ground' }] };
    expect(canDeleteArea(single, 'ground')).toBe(false);
    expect(deleteAreaConfirmations(single, 'ground')).toBeNull();
    expect(deleteArea(single, 'ground', false, null)).toBeNull();
    expect(deleteArea(building(), 'nowhere', false, null)).toBeNull();
  });

  it('keeping the scenes of an area that is not the first moves them to the first remaining area', () => {
    const result = deleteArea(building(), 'upper', false, 'u1')!;
    expect(result.message).toBe('Deleted area Upper');
    expect(result.document.areas.map((a) => a.id)).toEqual(['ground', 'roof']);
    expect(result.document.scenes.map((s) => [s.id, s.areaId])).toEqual([
      ['g1', 'ground'],
      ['u1', 'ground'],
      ['u2', 'stale-area'],
    ]);
    expect(result.select).toBeUndefined();
  });

  it('keeping the scenes of the first area moves them, stale ones included, to the next area', () => {
    const result = deleteArea(building(), 'ground', false, null)!;
    expect(result.document.scenes.map((s) => s.areaId)).toEqual(['upper', 'upper', 'upper']);
  });

  it('deleting with its scenes removes the links into it from other areas, their stops, and moves start and active scene', () => {
    const result = deleteArea(building(), 'upper', true, 'u1')!;
    expect(result.message).toBe('Deleted area Upper and its scenes');
    expect(result.document.scenes.map((s) => [s.id, s.hotspots.map((h) => h.id)])).toEqual([
      ['g1', ['self']],
      ['u2', []],
    ]);
    expect(result.document.guidedTour?.stops.map((s) => s.id)).toEqual(['b']);
    expect(result.document.settings.startSceneId).toBe('g1');
    expect(result.select).toEqual({ sceneId: 'g1', hotspotId: null });
  });

  it('an empty area goes without touching any scene', () => {
    const d = building();
    const result = deleteArea(d, 'roof', true, 'u1')!;
    expect(result.message).toBe('Deleted area Roof');
    expect(result.document.scenes).toEqual(d.scenes);
  });
});

describe('add and rename area', () => {
  it('numbers the new area after the count', () => {
    const result = addArea(building());
    expect(result.message).toBe('Added Area 4');
    expect(result.document.areas[3].id).toMatch(/^area-/);
  });

  it('into an empty list: "General" is written out first and the new area is number 2', () => {
    const result = addArea({ ...building(), areas: [] });
    expect(result.document.areas.map((a) => a.name)).toEqual(['General', 'Area 2']);
    expect(result.document.areas[0].id).toBe('area-general');
  });

  it.each([
    ['  Basement', 'Basement'],
    [' ', 'Untitled Area'],
  ])('renames to %j', (text, name) => {
    const result = renameArea(building(), 'roof', text)!;
    expect(result.message).toBe('Updated area');
    expect(result.document.areas[2].name).toBe(name);
  });

  it('renames nothing that does not exist', () => {
    expect(renameArea(building(), 'gone', 'x')).toBeNull();
  });
});
