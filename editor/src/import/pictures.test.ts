import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { TourAsset, TourDocument } from '../model.ts';
import { checklistSteps } from '../session/checklist.ts';
import { checkPanoramasForExport, panoramaShapeWarning, panoramaState } from './pictures.ts';
import type { PictureSize } from './pictures.ts';

describe('panoramaShapeWarning', () => {
  it.each([
    [{ width: 2048, height: 1024 }, null],
    [{ width: 8000, height: 4000 }, null],
    [{ width: 4150, height: 2000 }, null],
    [{ width: 1, height: 1 }, 'tiny.png is 1 × 1 pixels, not 2:1 - it will look stretched as a 360° photo'],
    [{ width: 4000, height: 1000 }, 'tiny.png is 4000 × 1000 pixels, not 2:1 - it will look stretched as a 360° photo'],
    [{ width: 1000, height: 1000 }, 'tiny.png is 1000 × 1000 pixels, not 2:1 - it will look stretched as a 360° photo'],
    [{ width: 512, height: 256 }, 'tiny.png is only 512 × 256 pixels - it will look blurred as a 360° photo'],
  ])('%o', (size, expected) => {
    expect(panoramaShapeWarning('tiny.png', size)).toBe(expected);
  });
});

const URL_OK = 'blob:ok';
const URL_BROKEN = 'blob:broken';
const URL_UNSEEN = 'blob:unseen';
const pictures = new Map<string, PictureSize | null>([
  [URL_OK, { width: 2048, height: 1024 }],
  [URL_BROKEN, null],
]);
const lookup = (url: string) => pictures.get(url);

/** A one-scene tour whose panorama record is `asset` (none: the scene names a missing asset). */
function tourWith(asset: Partial<TourAsset> | null): TourDocument {
  const doc = createTourDocument('Checks');
  const record: TourAsset | null = asset ? { id: 'asset-panorama-1', name: 'Lobby.jpg', kind: 'panorama', relativePath: 'assets/a.jpg', ...asset } : null;
  return {
    ...doc,
    assets: record ? [record] : [],
    scenes: [{ id: 'scene-1', name: 'Lobby', areaId: doc.areas[0].id, panoramaAssetId: 'asset-panorama-1', initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots: [] }],
  };
}

const cases: Array<[string, Partial<TourAsset> | null, string]> = [
  ['a picture that decodes', { objectUrl: URL_OK, sizeBytes: 10 }, 'photo'],
  ['an imported picture that does not decode', { objectUrl: URL_BROKEN, sizeBytes: 10 }, 'broken'],
  ['inline bytes that do not decode', { dataUrl: URL_BROKEN }, 'broken'],
  ['a stored picture with nothing to load it from (browser mode)', { sizeBytes: 10 }, 'broken'],
  ['a stored file the host checks itself', { sizeBytes: 10, filePath: '/p/T/assets/a.jpg' }, 'photo'],
  ['a generated record whose file was never there', { objectUrl: URL_BROKEN, filePath: '/p/T/images/generated.jpg' }, 'generated'],
  ['a generated record', {}, 'generated'],
  ['a missing asset', null, 'generated'],
  ['a 360° video', { objectUrl: URL_BROKEN, sizeBytes: 10, mimeType: 'video/mp4' }, 'video'],
  ['a picture not decoded yet', { objectUrl: URL_UNSEEN, sizeBytes: 10 }, 'pending'],
];

describe('panoramaState', () => {
  it.each(cases)('%s', (_name, asset, expected) => {
    const doc = tourWith(asset);
    expect(panoramaState(doc, doc.scenes[0], lookup)).toBe(expected);
  });
});

describe('the getting-started photo step', () => {
  it.each(cases)('%s', (_name, asset, state) => {
    const doc = tourWith(asset);
    const photos = checklistSteps(doc, {}, true, (scene) => panoramaState(doc, scene, lookup)).find((s) => s.id === 'photos')!;
    expect(photos.done).toBe(state === 'photo' || state === 'video');
  });
});

describe('checkPanoramasForExport', () => {
  it('names a scene whose stored picture has nothing to load it from', async () => {
    const checked = await checkPanoramasForExport(tourWith({ sizeBytes: 10 }));
    expect(checked.problems).toEqual(['Scene "Lobby" has a 360° photo that is missing or cannot be read - reassign it before exporting']);
  });

  it('lets a generated scene and a stored file through', async () => {
    for (const asset of [{}, { sizeBytes: 10, filePath: '/p/T/assets/a.jpg' }]) {
      const doc = tourWith(asset);
      expect(await checkPanoramasForExport(doc)).toEqual({ document: doc, problems: [] });
    }
  });
});
