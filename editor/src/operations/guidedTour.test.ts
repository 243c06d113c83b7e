import { describe, expect, it } from 'vitest';
import { createTourDocument, defaultGuidedTour } from '../model.ts';
import type { TourDocument, TourScene } from '../model.ts';
import { addedStopToast, addViewToGuidedTour, guidedTourSeconds, moveStop, oneStopPerScene, removeStop, setGuidedOptions, updateStop } from './guidedTour.ts';

const scene = (id: string, areaId: string, description?: string): TourScene => ({ id, name: id, areaId, panoramaAssetId: 'p', hotspots: [], description });

/** Areas Up and Down listed in that order, scenes stored Down-first; stops a, b, c. */
function tour(): TourDocument {
  return {
    ...createTourDocument('Mill'),
    areas: [{ id: 'up', name: 'Up' }, { id: 'down', name: 'Down' }],
    scenes: [scene('d1', 'down', '  Boiler room  '), scene('u1', 'up', '   '), scene('u2', 'up', 'Roof')],
    guidedTour: {
      ...defaultGuidedTour(),
      stops: [
        { id: 'a', sceneId: 'u1', durationSeconds: 8, view: { yaw: 10, pitch: 0, fov: 70 }, caption: 'One' },
        { id: 'b', sceneId: 'u2', durationSeconds: 20 },
        { id: 'c', sceneId: 'd1', durationSeconds: 45 },
      ],
    },
  };
}
const ids = (d: TourDocument) => d.guidedTour!.stops.map((s) => s.id);

describe('guided tour operations', () => {
  it('adds the current view, rounded, as the next stop and switches the tour on', () => {
    const result = addViewToGuidedTour(tour(), 'd1', { yaw: 12.6, pitch: -3.4, fov: 74.5 })!;
    expect(result.message).toBe('Added stop 4 to the guided tour');
    expect(addedStopToast(4)).toBe('Added stop 4 to the guided tour - captions and order are in Settings > Guided tour');
    const stop = result.document.guidedTour!.stops[3];
    expect(stop).toMatchObject({ sceneId: 'd1', view: { yaw: 13, pitch: -3, fov: 75 }, durationSeconds: 8 });
    expect(stop.id).toMatch(/^stop-/);
    expect(result.document.guidedTour!.enabled).toBe(true);
    expect(addViewToGuidedTour(tour(), 'gone', { yaw: 0, pitch: 0, fov: 75 })).toBeNull();
  });

  it('one stop per scene goes area by area, captions from trimmed descriptions, and says whether it replaced stops', () => {
    const replaced = oneStopPerScene(tour())!;
    expect(replaced.message).toBe('Replaced the guided tour with one stop per scene');
    expect(replaced.document.guidedTour!.stops.map((s) => [s.sceneId, s.caption, s.durationSeconds])).toEqual([
      ['u1', undefined, 8],
      ['u2', 'Roof', 8],
      ['d1', 'Boiler room', 8],
    ]);
    expect(replaced.document.guidedTour!.stops[0]).not.toHaveProperty('caption');
    const fresh = oneStopPerScene({ ...tour(), guidedTour: undefined })!;
    expect(fresh.message).toBe('Created a guided tour from your scenes');
    expect(fresh.document.guidedTour!.enabled).toBe(true);
    expect(oneStopPerScene({ ...tour(), scenes: [] })).toBeNull();
  });

  it.each([
    ['seconds 2 is stored as 3', { durationSeconds: 2 }, { durationSeconds: 3 }],
    ['seconds 61 is stored as 60', { durationSeconds: 61 }, { durationSeconds: 60 }],
    ['seconds 7.5 is stored as 8', { durationSeconds: 7.5 }, { durationSeconds: 8 }],
    ['a new scene without a view drops the view', { sceneId: 'd1' }, { sceneId: 'd1', view: undefined }],
    ['an empty caption removes it', { caption: '' }, { caption: undefined }],
    ['"Use starting view" removes the view', { view: null }, { view: undefined }],
    ['a caption is stored', { caption: 'Look up' }, { caption: 'Look up' }],
  ] as const)('update: %s', (_name, changes, expected) => {
    const result = updateStop(tour(), 'a', changes)!;
    expect(result.message).toBe('Updated guided tour');
    const stop = result.document.guidedTour!.stops[0];
    for (const [key, value] of Object.entries(expected)) {
      if (value === undefined) expect(stop).not.toHaveProperty(key);
      else expect(stop).toHaveProperty(key, value);
    }
  });

  it('update of a missing stop changes nothing', () => {
    expect(updateStop(tour(), 'nope', { caption: 'x' })).toBeNull();
  });

  it.each([
    ['a', -1, null],
    ['c', 1, null],
    ['a', 1, ['b', 'a', 'c']],
    ['c', -1, ['a', 'c', 'b']],
    ['x', 1, null],
  ] as const)('moving %s by %i gives %j', (id, direction, order) => {
    const result = moveStop(tour(), id, direction);
    if (order === null) expect(result).toBeNull();
    else {
      expect(result!.message).toBe('Reordered the guided tour');
      expect(ids(result!.document)).toEqual(order);
    }
  });

  it('removing names the stop by its position', () => {
    const result = removeStop(tour(), 'b')!;
    expect(result.message).toBe('Removed stop 2 from the guided tour');
    expect(ids(result.document)).toEqual(['a', 'c']);
    expect(removeStop(tour(), 'x')).toBeNull();
  });

  it('options merge, and the kiosk seconds are never negative', () => {
    const result = setGuidedOptions(tour(), { loop: true, idleRestartSeconds: -5 });
    expect(result.message).toBe('Updated guided tour');
    expect(result.document.guidedTour).toMatchObject({ loop: true, idleRestartSeconds: 0, autoStart: false });
    expect(ids(result.document)).toEqual(['a', 'b', 'c']);
  });

  it('adds up the stops’ seconds', () => {
    expect(guidedTourSeconds(tour().guidedTour!)).toBe(73);
  });
});
