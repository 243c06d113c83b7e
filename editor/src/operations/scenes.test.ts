import { describe, expect, it } from 'vitest';
import { createTourDocument, defaultGuidedTour } from '../model.ts';
import type { Hotspot, TourDocument, TourScene } from '../model.ts';
import { renameProject, setStartScene } from './project.ts';
import {
  addGeneratedScene,
  deleteScene,
  deleteSceneConfirmation,
  duplicateScene,
  moveScene,
  renameScene,
  sceneMatches,
  setStartingView,
  updateSceneDetails,
  usePanoramaInScene,
} from './scenes.ts';

const at = { yaw: 0, pitch: 0 };
const link = (id: string, targetSceneId: string): Hotspot => ({ id, type: 'navigation', label: id, position: at, targetSceneId });
const scene = (id: string, hotspots: Hotspot[] = [], areaId = 'area-a'): TourScene => ({ id, name: `Scene ${id}`, areaId, panoramaAssetId: 'pano', hotspots });

/** Three linked scenes in area A, with a guided tour visiting each. */
function tour(): TourDocument {
  return {
    ...createTourDocument('Tour'),
    areas: [{ id: 'area-a', name: 'A' }, { id: 'area-b', name: 'B' }],
    assets: [{ id: 'pano', name: 'pano.jpg', kind: 'panorama', relativePath: 'assets/pano.jpg' }],
    scenes: [
      scene('s1', [link('s1-to-s2', 's2'), { id: 'info', type: 'info', label: 'Info', position: at }]),
      scene('s2', [link('s2-to-s1', 's1'), link('s2-to-s3', 's3')]),
      scene('s3', [link('s3-to-s2', 's2')], 'area-b'),
    ],
    guidedTour: { ...defaultGuidedTour(), stops: ['s1', 's2', 's3'].map((sceneId) => ({ id: `stop-${sceneId}`, sceneId, durationSeconds: 8 })) },
    settings: { startSceneId: 's2' },
  };
}

describe('project and scene field edits', () => {
  const d = tour();
  it.each([
    ['rename project', renameProject(d, '  '), { name: 'Untitled VR Tour' }, 'Unsaved changes'],
    ['rename project, trailing space kept', renameProject(d, ' Plant tour '), { name: 'Plant tour ' }, 'Unsaved changes'],
    ['set start scene', setStartScene(d, 's3'), { settings: { startSceneId: 's3' } }, 'Updated start scene'],
    ['clear start scene', setStartScene(d, ''), { settings: {} }, 'Updated start scene'],
    ['rename scene', renameScene(d, 's1', '\tHall'), { scenes: [{ name: 'Hall' }, {}, {}] }, 'Unsaved changes'],
    ['rename scene to nothing', renameScene(d, 's1', ' '), { scenes: [{ name: 'Untitled Scene' }, {}, {}] }, 'Unsaved changes'],
    ['scene details', updateSceneDetails(d, 's2', { areaId: 'area-b' }), { scenes: [{}, { areaId: 'area-b' }, {}] }, 'Updated scene properties'],
    ['scene details, several', updateSceneDetails(d, 's1', { category: 'Lobby', tags: ['a', 'b'], description: 'Hi' }), { scenes: [{ category: 'Lobby', tags: ['a', 'b'], description: 'Hi' }, {}, {}] }, 'Updated scene properties'],
    ['starting view', setStartingView(d, 's3', { yaw: 12.6, pitch: -4.4, fov: 70.5 }), { scenes: [{}, {}, { initialView: { yaw: 13, pitch: -4, fov: 71 } }] }, 'Saved the starting view for Scene s3'],
  ])('%s', (_name, result, fields, message) => {
    expect(result?.message).toBe(message);
    expect(result?.document).toMatchObject(fields);
  });

  it.each([
    ['rename', renameScene(tour(), 'gone', 'x')],
    ['details', updateSceneDetails(tour(), 'gone', { category: 'x' })],
    ['starting view', setStartingView(tour(), 'gone', { yaw: 0, pitch: 0, fov: 75 })],
    ['delete', deleteScene(tour(), 'gone', 's1')],
  ])('%s of a scene that no longer exists changes nothing', (_name, result) => {
    expect(result).toBeNull();
  });
});

describe('add generated scene', () => {
  it('numbers scene and picture by the scene count, puts it in the chosen area and makes it active', () => {
    const result = addGeneratedScene(tour(), 'area-b');
    const added = result.document.scenes[3];
    expect(added).toMatchObject({ name: 'Scene 4', areaId: 'area-b', initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots: [] });
    expect(added.id).toMatch(/^scene-/);
    expect(result.document.assets[1]).toEqual({
      id: added.panoramaAssetId,
      name: 'Generated Panorama 4',
      kind: 'panorama',
      relativePath: 'images/generated-panorama-4.jpg',
    });
    expect(added.panoramaAssetId).toMatch(/^asset-panorama-/);
    expect(result.message).toBe('Added Scene 4');
    expect(result.select).toEqual({ sceneId: added.id, hotspotId: null });
    expect(result.document.settings.startSceneId).toBe('s2');
  });

  it('into an empty tour: the implicit area is written out, an unknown area means the first, and it becomes the start', () => {
    const empty = { ...createTourDocument('Empty'), areas: [] };
    const result = addGeneratedScene(empty, 'no-such-area');
    expect(result.document.areas).toEqual([{ id: 'area-general', name: 'General' }]);
    expect(result.document.scenes[0].areaId).toBe('area-general');
    expect(result.document.settings.startSceneId).toBe(result.document.scenes[0].id);
  });
});

describe('delete scene', () => {
  it('asks with the scene name', () => {
    expect(deleteSceneConfirmation(tour(), 's3')).toEqual({
      title: 'Delete scene?',
      message: 'Delete scene "Scene s3"? Navigation links to it will also be removed.',
      confirmLabel: 'Delete',
    });
    expect(deleteSceneConfirmation(tour(), 'gone')).toBeNull();
  });

  it('removes the links that lead to it and its guided-tour stops, keeping every other hotspot', () => {
    const result = deleteScene(tour(), 's2', 's1')!;
    expect(result.message).toBe('Deleted Scene s2');
    expect(result.document.scenes.map((s) => [s.id, s.hotspots.map((h) => h.id)])).toEqual([
      ['s1', ['info']],
      ['s3', []],
    ]);
    expect(result.document.guidedTour?.stops.map((s) => s.sceneId)).toEqual(['s1', 's3']);
    expect(result.select).toBeUndefined();
  });

  it.each([
    ['the start scene, another one active', 's2', 's3', 's1', undefined],
    ['the active scene', 's3', 's3', 's2', { sceneId: 's1', hotspotId: null }],
    ['a scene that is neither', 's1', 's2', 's2', undefined],
  ])('deleting %s', (_name, deleted, active, start, select) => {
    const result = deleteScene(tour(), deleted, active)!;
    expect(result.document.settings.startSceneId).toBe(start);
    expect(result.select).toEqual(select);
  });

  it('deleting the only scene leaves no start scene and nothing active', () => {
    const only = { ...tour(), scenes: [scene('s1')], settings: { startSceneId: 's1' } };
    const result = deleteScene(only, 's1', 's1')!;
    expect(result.document.scenes).toEqual([]);
    expect(result.document.settings).toEqual({});
    expect(result.select).toEqual({ sceneId: null, hotspotId: null });
  });

  it('leaves floor-plan pins as they are', () => {
    const d = { ...tour(), floorplans: [{ id: 'f', name: 'F', assetId: 'pano', markers: [{ id: 'm', label: 'M', sceneId: 's2', x: 0.5, y: 0.5 }] }] };
    expect(deleteScene(d, 's2', null)!.document.floorplans).toBe(d.floorplans);
  });
});

describe('duplicate scene', () => {
  it('copies the scene and its hotspots with new ids and own records; the copy becomes active', () => {
    const d = { ...tour(), scenes: tour().scenes.map((s) => ({ ...s, initialView: { yaw: 5, pitch: 0, fov: 70 } })) };
    const result = duplicateScene(d, 's2')!;
    const copy = result.document.scenes[3];
    expect(result.message).toBe('Duplicated Scene s2');
    expect(result.select).toEqual({ sceneId: copy.id, hotspotId: null });
    expect(copy).toMatchObject({ name: 'Scene s2 Copy', areaId: 'area-a', initialView: { yaw: 5, pitch: 0, fov: 70 } });
    expect(copy.id).toMatch(/^scene-/);
    expect(copy.initialView).not.toBe(d.scenes[1].initialView);
    expect(copy.hotspots.map((h) => h.type === 'navigation' && h.targetSceneId)).toEqual(['s1', 's3']);
    copy.hotspots.forEach((h, i) => {
      expect(h.id).toMatch(/^hotspot-/);
      expect(h.position).not.toBe(d.scenes[1].hotspots[i].position);
    });
    expect(duplicateScene(d, 'gone')).toBeNull();
  });
});

describe('move scene', () => {
  const order = (result: ReturnType<typeof moveScene>) => result?.document.scenes.map((s) => `${s.id}@${s.areaId}`);
  it.each([
    ['before a scene of another area', 's3', 'area-a', 's1', ['s3@area-a', 's1@area-a', 's2@area-a']],
    ['to the end of an area', 's1', 'area-b', null, ['s2@area-a', 's3@area-b', 's1@area-b']],
    ['into an area, after its last scene, when the given scene is unknown', 's3', 'area-a', 'gone', ['s1@area-a', 's2@area-a', 's3@area-a']],
    ['within its area, before another scene', 's2', 'area-a', 's1', ['s2@area-a', 's1@area-a', 's3@area-b']],
  ])('%s', (_name, sceneId, areaId, before, expected) => {
    const result = moveScene(tour(), sceneId, areaId, before);
    expect(result?.message).toBe(`Moved Scene ${sceneId}`);
    expect(order(result)).toEqual(expected);
  });

  it('into an empty area goes to the very end', () => {
    const d = { ...tour(), areas: [...tour().areas, { id: 'area-c', name: 'C' }] };
    expect(order(moveScene(d, 's1', 'area-c'))).toEqual(['s2@area-a', 's3@area-b', 's1@area-c']);
  });

  it.each([
    ['its own place', 's1', 'area-a', 's2'],
    ['the end of its own area', 's2', 'area-a', null],
    ['an area that does not exist', 's1', 'area-x', null],
    ['a scene that does not exist', 'gone', 'area-a', null],
  ])('no edit when moved to %s', (_name, sceneId, areaId, before) => {
    expect(moveScene(tour(), sceneId, areaId, before)).toBeNull();
  });
});

describe('use a library panorama in the active scene, search', () => {
  it('assigns only panorama assets', () => {
    const d = { ...tour(), assets: [...tour().assets, { id: 'p2', name: 'roof.jpg', kind: 'panorama' as const, relativePath: 'assets/roof.jpg' }, { id: 'pic', name: 'a.png', kind: 'image' as const, relativePath: 'assets/a.png' }] };
    const result = usePanoramaInScene(d, 's1', 'p2')!;
    expect(result.message).toBe('Assigned roof.jpg to Scene s1');
    expect(result.document.scenes[0].panoramaAssetId).toBe('p2');
    expect(usePanoramaInScene(d, 's1', 'pic')).toBeNull();
    expect(usePanoramaInScene(d, 'gone', 'p2')).toBeNull();
  });

  it.each([
    ['name', 'scene S3', true],
    ['area name', ' b ', true],
    ['category', 'lobby', true],
    ['tag', 'SAFETY', true],
    ['description', 'forklift', true],
    ['nothing', 'kitchen', false],
  ])('finds a scene by its %s', (_name, query, found) => {
    const d = tour();
    d.scenes[2] = { ...d.scenes[2], category: 'Lobby', tags: ['safety'], description: 'Forklift lane' };
    expect(sceneMatches(d, d.scenes[2], query)).toBe(found);
  });
});

describe('scene thumbnail', () => {
  it('"Use panorama" removes the chosen thumbnail', () => {
    const withThumb = updateSceneDetails(tour(), 's1', { thumbnailAssetId: 'pic' })!.document;
    expect(withThumb.scenes[0].thumbnailAssetId).toBe('pic');
    expect(Object.keys(updateSceneDetails(withThumb, 's1', { thumbnailAssetId: undefined })!.document.scenes[0])).not.toContain('thumbnailAssetId');
  });
});

describe('labels the studio filled in with a scene name', () => {
  it('follow the scene when it is renamed; a label the author typed stays', () => {
    const d: TourDocument = {
      ...tour(),
      scenes: [
        scene('night', [], 'area-a'),
        scene('hall', [link('filled', 'night'), { ...link('typed', 'night'), label: 'Up the stairs' }]),
      ],
      floorplans: [{ id: 'f', name: 'F', assetId: 'pano', markers: [{ id: 'm', label: 'Scene night', sceneId: 'night', x: 0.5, y: 0.5 }] }],
    };
    d.scenes[1]!.hotspots[0]!.label = 'Scene night';
    let next = renameScene(d, 'night', 'Night')!.document;
    next = renameScene(next, 'night', 'Night Gallery')!.document;
    expect(next.scenes[1]!.hotspots.map((h) => h.label)).toEqual(['Night Gallery', 'Up the stairs']);
    expect(next.floorplans[0]!.markers[0]!.label).toBe('Night Gallery');
    expect(next.scenes[0]!.name).toBe('Night Gallery');
  });
});
