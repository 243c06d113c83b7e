import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { TourDocument } from '../model.ts';
import { assetSizeText, assetUsage, assetUsageText, deleteAsset, deleteAssetConfirmation, renameAsset } from './assets.ts';

function library(): TourDocument {
  const d = createTourDocument('Library');
  return {
    ...d,
    assets: [
      { id: 'pano', name: 'hall.jpg', kind: 'panorama', relativePath: 'assets/hall.jpg' },
      { id: 'music', name: 'theme.mp3', kind: 'audio', relativePath: 'assets/theme.mp3' },
      { id: 'spare', name: 'spare.png', kind: 'image', relativePath: 'assets/spare.png' },
    ],
    scenes: [{ id: 's', name: 'Hall', panoramaAssetId: 'pano', hotspots: [] }],
    viewer: { ...d.viewer, backgroundAudioAssetId: 'music' },
  };
}

describe('delete asset', () => {
  it.each([
    ['a scene panorama', 'pano', { refusal: 'hall.jpg is in use and cannot be deleted' }],
    ['the background music', 'music', { refusal: 'theme.mp3 is in use and cannot be deleted' }],
    ['an unused picture', 'spare', { title: 'Delete asset?', message: 'Delete unused asset "spare.png"?', confirmLabel: 'Delete' }],
    ['a missing asset', 'gone', null],
  ])('%s', (_name, id, expected) => {
    expect(deleteAssetConfirmation(library(), id)).toEqual(expected);
  });

  it('removes only an unused asset', () => {
    const result = deleteAsset(library(), 'spare')!;
    expect(result.message).toBe('Deleted spare.png');
    expect(result.document.assets.map((a) => a.id)).toEqual(['pano', 'music']);
    expect(deleteAsset(library(), 'pano')).toBeNull();
    expect(deleteAsset(library(), 'gone')).toBeNull();
  });
});

describe('library usage, size and rename', () => {
  function used(): TourDocument {
    const d = library();
    return {
      ...d,
      assets: [
        ...d.assets,
        { id: 'model', name: 'tv.glb', kind: 'object', relativePath: 'assets/tv.glb', sizeBytes: 300 },
        { id: 'popup', name: 'popup.jpg', kind: 'image', relativePath: 'assets/popup.jpg' },
        { id: 'slide', name: 'slide.jpg', kind: 'image', relativePath: 'assets/slide.jpg' },
      ],
      scenes: [
        ...d.scenes,
        {
          id: 't',
          name: 'Top',
          panoramaAssetId: 'pano',
          hotspots: [
            { id: 'a', type: 'info', label: 'TV', objectAssetId: 'model', iconAssetId: 'spare', position: { yaw: 0, pitch: 0 } },
            { id: 'b', type: 'object', label: 'TV', assetId: 'model', position: { yaw: 0, pitch: 0 } },
            { id: 'c', type: 'info', label: 'Note', imageAssetId: 'popup', position: { yaw: 0, pitch: 0 } },
            { id: 'd', type: 'image', label: 'Slides', assetId: 'popup', gallery: [{ assetId: 'popup' }, { assetId: 'slide' }], position: { yaw: 0, pitch: 0 } },
          ],
        },
      ],
      floorplans: [{ id: 'f', name: 'Plan', assetId: 'spare', markers: [] }],
    };
  }
  it.each([
    ['pano', '2 scenes'],
    ['model', '2 hotspots'],
    ['spare', '1 hotspot, 1 floor plan'],
    ['music', 'Used in tour settings'],
    ['popup', '2 hotspots'],
    ['slide', '1 hotspot'],
  ])('%s: %s', (id, text) => {
    const usage = assetUsage(used(), id);
    expect(assetUsageText(usage)).toBe(text);
    expect(usage.inUse).toBe(true);
  });

  it('an asset nothing uses', () => {
    expect(assetUsageText(assetUsage(library(), 'spare'))).toBe('Unused');
    expect(assetUsage(library(), 'spare').inUse).toBe(false);
  });

  it.each([
    [undefined, 'Generated'],
    [300, '1 KB'],
    [2_100_000, '2,051 KB'],
  ])('size %s shows as %s', (sizeBytes, text) => {
    expect(assetSizeText({ ...library().assets[0], sizeBytes })).toBe(text);
  });

  it('renames with the name rule, and not at all when the name stays', () => {
    expect(renameAsset(library(), 'spare', '  logo.png')).toMatchObject({ message: 'Renamed asset to logo.png' });
    expect(renameAsset(library(), 'spare', '')!.document.assets[2].name).toBe('Untitled Asset');
    expect(renameAsset(library(), 'spare', 'spare.png')).toBeNull();
    expect(renameAsset(library(), 'gone', 'x')).toBeNull();
  });
});
