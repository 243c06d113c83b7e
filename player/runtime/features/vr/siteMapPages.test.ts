import { describe, expect, it } from 'vitest';
import type { TourDocument } from '../../../../document/index.ts';
import { firstPageOfGroup, siteMapPageOfScene, siteMapPages } from './siteMapPages.ts';

const scene = (id: string, areaId: string) => ({ id, name: id, areaId, panoramaAssetId: 'pano', hotspots: [] });

function tour(areaSizes: number[], floors = 0): Partial<TourDocument> {
  const areas = areaSizes.map((_, i) => ({ id: `a${i}`, name: i === 1 ? '' : `Area ${i}` }));
  const scenes = areaSizes.flatMap((size, i) => Array.from({ length: size }, (_, n) => scene(`s${i}-${n}`, `a${i}`)));
  return {
    areas,
    scenes,
    assets: [{ id: 'plan', name: 'plan.png', kind: 'image', relativePath: 'assets/plan.png', mimeType: 'image/png' }],
    floorplans: Array.from({ length: floors }, (_, i) => ({
      id: `f${i}`,
      name: i === 0 ? 'Ground' : '',
      assetId: 'plan',
      markers: [{ id: `m${i}`, label: '', sceneId: `s0-${i}`, x: 0.5, y: 0.5 }],
    })),
  } as unknown as Partial<TourDocument>;
}

describe('the VR site map pages', () => {
  it('puts floors first, then areas with scenes, naming the unnamed', () => {
    const map = siteMapPages(tour([2, 1, 0, 3], 2));
    expect(map.groups.map((g) => [g.label, g.count])).toEqual([['Ground', 1], ['Floor 2', 1], ['Area 0', 2], ['Area', 1], ['Area 3', 3]]);
    expect(map.pages.map((p) => p.kind)).toEqual(['floor', 'floor', 'area', 'area', 'area']);
  });

  it('splits an area of 30 scenes over three pages of 12, 12 and 6 with four columns', () => {
    const map = siteMapPages(tour([30]));
    expect(map.columns).toBe(4);
    expect(map.pages.map((p) => (p.kind === 'area' ? [p.scenes.length, p.part, p.parts] : null))).toEqual([[12, 0, 3], [12, 1, 3], [6, 2, 3]]);
  });

  it('keeps at least two columns and has one empty page without scenes', () => {
    expect(siteMapPages(tour([1])).columns).toBe(2);
    expect(siteMapPages(tour([])).pages).toEqual([{ kind: 'empty', group: -1 }]);
  });

  it('opens on the floor pinning the scene, else on the page holding it', () => {
    const map = siteMapPages(tour([30], 1));
    expect(siteMapPageOfScene(map, 's0-0')).toBe(0);
    expect(siteMapPageOfScene(map, 's0-13')).toBe(2);
    expect(siteMapPageOfScene(map, 'nowhere')).toBe(0);
    expect(firstPageOfGroup(map, 1)).toBe(1);
  });
});
