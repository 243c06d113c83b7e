import { describe, expect, it } from 'vitest';
import {
  createTourDocument,
  floorplanPinColor,
  floorplanPinNumber,
  floorplanViewBearing,
  getProjectAreas,
  getSceneAreaId,
  isVideoPanoramaAsset,
  navigationEdges,
  newEntityId,
  orderScenesByNavigation,
  referencedAssetIds,
  sceneThumbnailUrl,
  scenesInArea,
  startScene,
  touchDocument,
  unlinkedScenes,
} from './index.ts';
import { doc, nav, scene } from './test-fixtures.ts';
import type { TourDocument } from './types.ts';

describe('createTourDocument', () => {
  it('writes the new-document values in the stored field order', () => {
    const d = createTourDocument('  Plant tour ');
    expect(Object.keys(d)).toEqual([
      'schemaVersion', 'id', 'name', 'createdAt', 'updatedAt', 'areas', 'scenes', 'assets', 'floorplans', 'theme',
      'welcomePage', 'siteMap', 'training', 'aiBot', 'vrHud', 'viewer', 'guidedTour', 'settings',
    ]);
    expect(d.name).toBe('Plant tour');
    expect(d.id).toMatch(/^project-[0-9a-f-]{36}$/);
    expect(d.createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(d.updatedAt).toBe(d.createdAt);
    expect(d.areas).toHaveLength(1);
    expect(d.areas[0].name).toBe('General');
    expect(d.areas[0].id).toMatch(/^area-/);
    expect(d.theme).toEqual({ primaryColor: '#18181b', secondaryColor: '#334155', accentColor: '#f59e0b', hotspotStyle: 'circle' });
    expect(d.settings).toEqual({});
    expect(createTourDocument().name).toBe('Untitled VR Tour');
    expect(createTourDocument('   ').name).toBe('Untitled VR Tour');
  });

  it('makes prefixed random ids and stamps updatedAt without touching the input', () => {
    expect(newEntityId('floorplan-marker')).toMatch(/^floorplan-marker-[0-9a-f]{8}-[0-9a-f]{4}-4/);
    expect(newEntityId('scene')).not.toBe(newEntityId('scene'));
    const d = { ...createTourDocument(), updatedAt: '2000-01-01T00:00:00.000Z' };
    const t = touchDocument(d);
    expect(d.updatedAt).toBe('2000-01-01T00:00:00.000Z');
    expect(t.updatedAt > d.updatedAt).toBe(true);
  });
});

describe('areas and start scene', () => {
  it('uses the implicit area General when areas are missing or empty', () => {
    const expected = [{ id: 'area-general', name: 'General' }];
    expect(getProjectAreas({ areas: [] })).toEqual(expected);
    expect(getProjectAreas({} as Partial<TourDocument>)).toEqual(expected);
    expect(getProjectAreas({ areas: 'junk' } as unknown as TourDocument)).toEqual(expected);
  });

  it('shows a scene with a missing or stale area in the first area', () => {
    const d = doc([scene('s1', [], { areaId: 'area-b' }), scene('s2', [], { areaId: 'area-gone' }), scene('s3')], {
      areas: [{ id: 'area-a', name: 'A' }, { id: 'area-b', name: 'B' }],
    });
    expect(getSceneAreaId(d, d.scenes[0])).toBe('area-b');
    expect(getSceneAreaId(d, d.scenes[1])).toBe('area-a');
    expect(getSceneAreaId(d, d.scenes[2])).toBe('area-a');
    expect(scenesInArea(d, 'area-a').map((s) => s.id)).toEqual(['s2', 's3']);
    expect(getSceneAreaId({ areas: [] }, d.scenes[0])).toBe('area-general');
  });

  it('starts at the configured scene, else the first, else nothing', () => {
    const d = doc([scene('s1'), scene('s2')], { settings: { startSceneId: 's2' } });
    expect(startScene(d)?.id).toBe('s2');
    expect(startScene({ ...d, settings: { startSceneId: 'deleted' } })?.id).toBe('s1');
    expect(startScene({ ...d, scenes: [] })).toBeUndefined();
    expect(startScene({ scenes: [scene('x')] } as unknown as TourDocument)?.id).toBe('x');
  });
});

describe('assets', () => {
  it('collects every referenced asset id, including a preset image and skipping the logo value none', () => {
    const d = doc(
      [
        scene('s1', [
          nav('n1', 's1', { iconAssetId: 'icon-nav' }),
          { id: 'i1', type: 'info', label: 'i', position: { yaw: 0, pitch: 0 }, objectAssetId: 'obj', imageAssetId: 'img' },
          { id: 'g1', type: 'image', label: 'g', position: { yaw: 0, pitch: 0 }, assetId: 'main', gallery: [{ assetId: 'g2' }] },
          { id: 't1', type: 'text', label: 't', position: { yaw: 0, pitch: 0 }, text: 't' },
        ], { thumbnailAssetId: 'thumb' }),
      ],
      {
        hotspotPresets: [{ id: 'preset-1', name: 'Style', appearance: { iconAssetId: 'preset-img' } }],
        floorplans: [{ id: 'f', name: 'F', assetId: 'plan', markers: [] }],
      },
    );
    d.theme.logoAssetId = 'logo';
    d.welcomePage.logoAssetId = 'none';
    d.welcomePage.backgroundAssetId = 'bg';
    d.viewer.backgroundAudioAssetId = 'music';
    d.viewer.contact = { ...d.viewer.contact, galleryAssetIds: ['c1', 'c2'], brochureAssetId: 'pdf' };
    d.guidedTour = { ...d.guidedTour!, stops: [{ id: 'stop-1', sceneId: 's1', durationSeconds: 8, narrationAssetId: 'voice' }] };
    expect([...referencedAssetIds(d)].sort()).toEqual(
      ['bg', 'c1', 'c2', 'g2', 'icon-nav', 'img', 'logo', 'main', 'music', 'obj', 'pano', 'pdf', 'plan', 'preset-img', 'thumb', 'voice'].sort(),
    );
    expect(referencedAssetIds(d).has('none')).toBe(false);
  });

  it('gives a thumbnail URL from the thumbnail, else the panorama, never from a video panorama', () => {
    const d = doc([scene('s1'), scene('s2', [], { thumbnailAssetId: 'thumb' }), scene('s3', [], { panoramaAssetId: 'vid' })]);
    d.assets = [
      { id: 'pano', name: 'p', kind: 'panorama', relativePath: 'assets/p.jpg', dataUrl: 'data:image/jpeg;base64,AA' },
      { id: 'thumb', name: 't', kind: 'image', relativePath: 'assets/t.jpg', objectUrl: 'blob:t', dataUrl: 'data:x' },
      { id: 'vid', name: 'v', kind: 'panorama', relativePath: 'assets/v.mp4', mimeType: 'video/mp4', objectUrl: 'blob:v' },
    ];
    expect(sceneThumbnailUrl(d, d.scenes[0])).toBe('data:image/jpeg;base64,AA');
    expect(sceneThumbnailUrl(d, d.scenes[1])).toBe('blob:t');
    expect(sceneThumbnailUrl(d, d.scenes[2])).toBeUndefined();
    expect(isVideoPanoramaAsset(d.assets[2])).toBe(true);
    expect(isVideoPanoramaAsset({ ...d.assets[2], kind: 'video' })).toBe(false);
    expect(isVideoPanoramaAsset(undefined)).toBe(false);
  });
});

describe('navigation', () => {
  it('counts distinct links once, ignores self links and dangling targets, and keeps both directions', () => {
    const d = doc([
      scene('a', [nav('h1', 'b'), nav('h2', 'b'), nav('h3', 'a'), nav('h4', 'gone'), nav('h5', '')]),
      scene('b', [nav('h6', 'a')]),
      scene('c'),
    ]);
    const edges = navigationEdges(d);
    expect(edges).toEqual([
      { id: 'a->b', fromSceneId: 'a', toSceneId: 'b' },
      { id: 'b->a', fromSceneId: 'b', toSceneId: 'a' },
    ]);
    expect(unlinkedScenes(d, edges)).toEqual(['c']);
  });

  it('orders an area along its links and appends the rest', () => {
    const scenes = [scene('c', [nav('1', 'a')]), scene('b', [nav('0', 'b'), nav('2', 'c')]), scene('a', [nav('3', 'outside')]), scene('x')];
    const ordered = orderScenesByNavigation(scenes);
    expect(ordered.map((o) => [o.scene.id, o.linkedFromPrevious])).toEqual([
      ['b', false],
      ['c', true],
      ['a', true],
      ['x', false],
    ]);
  });

  it('follows a chain from the first scene without predecessor and stops at a cycle', () => {
    const scenes = [scene('a', [nav('1', 'b')]), scene('b', [nav('2', 'c')]), scene('c', [nav('3', 'a')])];
    expect(orderScenesByNavigation(scenes).map((o) => [o.scene.id, o.linkedFromPrevious])).toEqual([
      ['a', false],
      ['b', true],
      ['c', true],
    ]);
    expect(orderScenesByNavigation([scene('only', [nav('1', 'only')])])).toEqual([{ scene: scene('only', [nav('1', 'only')]), linkedFromPrevious: false }]);
  });
});

describe('floor plans', () => {
  it('turns a view into a map bearing and picks the pin colour', () => {
    expect(floorplanViewBearing({ heading: 300 }, 90)).toBe(30);
    expect(floorplanViewBearing({}, -90)).toBe(270);
    expect(floorplanPinColor({}, { theme: { ...createTourDocument().theme, accentColor: '#123456' } })).toBe('#123456');
    expect(floorplanPinColor({ pinColor: '#abcdef' }, {})).toBe('#abcdef');
    expect(floorplanPinNumber({ number: ' 7A ' }, 0)).toBe('7A');
    expect(floorplanPinNumber({}, 2)).toBe('03');
  });
});
