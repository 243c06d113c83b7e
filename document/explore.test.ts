import { describe, expect, it } from 'vitest';
import {
  exploreDoneLink,
  exploredStorageKey,
  exploreProgress,
  readExploredList,
  sceneNeighbours,
  tourSceneSequence,
  visitScene,
} from './explore.ts';
import type { TourScene } from './types.ts';

const scene = (id: string, areaId?: string): TourScene => ({ id, name: id.toUpperCase(), panoramaAssetId: 'p', hotspots: [], areaId });

describe('scene sequence', () => {
  const doc = {
    areas: [{ id: 'up', name: 'Upstairs' }, { id: 'down', name: 'Downstairs' }],
    scenes: [scene('a', 'down'), scene('b', 'up'), scene('c', 'gone'), scene('d', 'down')],
  };

  it('runs area by area, a scene of a missing area counting in the first', () => {
    expect(tourSceneSequence(doc).map((s) => s.id)).toEqual(['b', 'c', 'a', 'd']);
    expect(tourSceneSequence({ scenes: [scene('x'), scene('y')] }).map((s) => s.id)).toEqual(['x', 'y']);
  });

  it.each([
    ['b', 'd', 'c'],
    ['a', 'c', 'd'],
    ['d', 'a', 'b'],
  ])('around %s: previous %s, next %s', (id, previous, next) => {
    const neighbours = sceneNeighbours(tourSceneSequence(doc), id);
    expect([neighbours?.previous.id, neighbours?.next.id]).toEqual([previous, next]);
  });

  it('has no neighbours for an unknown scene', () => {
    expect(sceneNeighbours(tourSceneSequence(doc), 'zz')).toBeUndefined();
  });
});

describe('explore progress', () => {
  it.each([
    [{ id: 'p1', name: 'Home' }, 'vrTourExplored:p1'],
    [{ id: '', name: 'Home' }, 'vrTourExplored:Home'],
    [{}, 'vrTourExplored:tour'],
  ])('stores %j under %s', (doc, key) => {
    expect(exploredStorageKey(doc)).toBe(key);
  });

  it.each([
    [null, []],
    ['not json', []],
    ['{"a":1}', []],
    ['["a", "gone", 3, "b", "a", null]', ['a', 'b']],
  ])('reads the stored list %j as %j', (stored, expected) => {
    expect(readExploredList(stored, ['a', 'b', 'c'])).toEqual(expected);
  });

  it.each([
    [0, 3, 0, false],
    [1, 3, 33, false],
    [1, 8, 13, false],
    [1, 200, 1, false],
    [199, 200, 99, false],
    [0, 0, 0, false],
    [3, 3, 100, true],
  ])('%d of %d seen is %d%%', (seen, count, percent, complete) => {
    expect(exploreProgress(seen, count)).toEqual({ percent, text: `${percent}% covered`, title: `${seen} of ${count} scenes seen`, complete });
  });

  it('completes once: on the visit that sees the last unseen scene, not on later visits', () => {
    const first = visitScene(['a'], 'b', 3);
    expect(first).toEqual({ explored: ['a', 'b'], completed: false });
    const last = visitScene(first.explored, 'c', 3);
    expect(last).toEqual({ explored: ['a', 'b', 'c'], completed: true });
    expect(visitScene(last.explored, 'a', 3).completed).toBe(false);
  });

  it.each([
    ['example.com/more', 'https://example.com/more'],
    ['mailto:hi@example.com', 'mailto:hi@example.com'],
    ['tel:+4930123', 'tel:+4930123'],
    ['javascript:alert(1)', undefined],
    ['', undefined],
  ])('the completion link %j opens %j', (url, expected) => {
    expect(exploreDoneLink(url)).toBe(expected);
  });
});
