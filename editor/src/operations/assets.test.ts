import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { TourDocument } from '../model.ts';
import { deleteAsset, deleteAssetConfirmation } from './assets.ts';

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
