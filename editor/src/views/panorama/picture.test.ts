import { describe, expect, it } from 'vitest';
import type { TourAsset, TourScene } from '../../model.ts';
import { pictureKey, samePicture } from './picture.ts';

const scene = { id: 'scene-1', name: 'Lobby', hotspots: [] } as unknown as TourScene;
const asset = { id: 'asset-1', name: 'a.jpg', kind: 'panorama', dataUrl: 'data:image/jpeg;base64,AAAA', sizeBytes: 10 } as unknown as TourAsset;

describe('whether an edit needs a new picture', () => {
  it.each([
    ['the same scene and asset after an unrelated edit', scene, asset, true],
    ['a renamed scene (a copy of the record)', { ...scene, name: 'Hall' }, { ...asset }, true],
    ['another scene', { ...scene, id: 'scene-2' }, asset, false],
    ['another asset', scene, { ...asset, id: 'asset-2' }, false],
    ['a new data address', scene, { ...asset, dataUrl: 'data:image/jpeg;base64,BBBB' }, false],
    ['an object address instead', scene, { ...asset, dataUrl: undefined, objectUrl: 'blob:x' }, false],
    ['a size learned', scene, { ...asset, sizeBytes: 0 }, false],
    ['no asset any more', scene, undefined, false],
  ])('%s: same picture %s', (_title, nextScene, nextAsset, same) => {
    expect(samePicture(pictureKey(scene, asset), pictureKey(nextScene as TourScene, nextAsset as TourAsset | undefined))).toBe(same);
  });
  it('nothing shown yet is never the same picture', () => {
    expect(samePicture(null, pictureKey(scene, asset))).toBe(false);
  });
});
