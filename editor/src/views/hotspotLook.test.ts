import { describe, expect, it } from 'vitest';
import type { Hotspot, TourAsset } from '../model.ts';
import { samePreview } from './HotspotContentPreview.tsx';
import { sameApartFromPosition } from './hotspotLook.ts';

const desk = { id: 'h', type: 'info', label: 'Desk', description: 'Front desk', position: { yaw: 20, pitch: 0 } } as unknown as Hotspot;
const assets: TourAsset[] = [];
const onClose = () => undefined;

describe('versions of a hotspot as it moves', () => {
  it.each([
    ['moved only', { position: { yaw: 40, pitch: 5 } }, true, true],
    ['moved across the middle (its preview changes side)', { position: { yaw: -10, pitch: 0 } }, true, false],
    ['renamed', { label: 'Reception' }, false, false],
    ['with a field added', { pulse: true }, false, false],
    ['with a field removed', { description: undefined }, false, false],
  ])('%s: same look %s, same preview %s', (_title, change, look, preview) => {
    const next = { ...desk, ...change } as Hotspot;
    expect(sameApartFromPosition(desk, next)).toBe(look);
    expect(samePreview({ hotspot: desk, assets, onClose }, { hotspot: next, assets, onClose })).toBe(preview);
  });

  it('a preview with other assets or another close action is drawn again', () => {
    expect(samePreview({ hotspot: desk, assets, onClose }, { hotspot: desk, assets: [], onClose })).toBe(false);
    expect(samePreview({ hotspot: desk, assets, onClose }, { hotspot: desk, assets, onClose: () => undefined })).toBe(false);
  });
});
