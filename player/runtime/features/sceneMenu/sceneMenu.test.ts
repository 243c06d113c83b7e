import { describe, expect, it } from 'vitest';
import type { TourScene } from '../../../../document/index.ts';
import { sceneInitials, sceneMenuGroups } from './index.ts';

describe('scene menu', () => {
  const scene = (id: string, areaId?: string) => ({ id, name: id, panoramaAssetId: 'p', hotspots: [], areaId }) as TourScene;
  it('groups scenes by area, unknown areas to the first, dropping empty groups', () => {
    const groups = sceneMenuGroups({
      areas: [{ id: 'a1', name: 'One' }, { id: 'a2', name: 'Two' }, { id: 'a3', name: 'Empty' }],
      scenes: [scene('s1', 'a2'), scene('s2', 'nowhere'), scene('s3', 'a1'), scene('s4', 'a2')],
    });
    expect(groups.map((g) => [g.area.id, g.scenes.map((s) => s.id)])).toEqual([
      ['a1', ['s2', 's3']],
      ['a2', ['s1', 's4']],
    ]);
    const single = sceneMenuGroups({ areas: [], scenes: [scene('s1')] });
    expect(single[0]!.area).toEqual({ id: 'area-general', name: 'General' });
  });

  it('shows initials for scenes without a thumbnail', () => {
    expect(sceneInitials('Lobby')).toBe('LO');
    expect(sceneInitials('  x')).toBe('X');
    expect(sceneInitials('')).toBe('?');
    expect(sceneInitials(42)).toBe('?');
  });
});
