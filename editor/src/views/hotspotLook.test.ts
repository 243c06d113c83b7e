import { describe, expect, it } from 'vitest';
import type { Hotspot, TourAsset } from '../model.ts';
import { previewSide, samePreview } from './HotspotContentPreview.tsx';
import { sameApartFromPosition } from './hotspotLook.ts';

const desk = { id: 'h', type: 'info', label: 'Desk', description: 'Front desk', position: { yaw: 20, pitch: 0 } } as unknown as Hotspot;
const assets: TourAsset[] = [];
const onClose = () => undefined;
/** The aside's props as the view looking at yaw 0 gives them. */
const props = (hotspot: Hotspot, more: Partial<{ assets: TourAsset[]; onClose(): void }> = {}) => ({ hotspot, side: previewSide(hotspot), assets, onClose, ...more });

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
    expect(samePreview(props(desk), props(next))).toBe(preview);
  });

  it('a preview with other assets or another close action is drawn again', () => {
    expect(samePreview(props(desk), props(desk, { assets: [] }))).toBe(false);
    expect(samePreview(props(desk), props(desk, { onClose: () => undefined }))).toBe(false);
  });
});
