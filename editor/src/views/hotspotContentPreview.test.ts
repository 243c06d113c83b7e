import { describe, expect, it } from 'vitest';
import type { Hotspot } from '../model.ts';
import { previewSide } from './HotspotContentPreview.tsx';

const at = (yaw: number) => ({ id: 'h', type: 'info', label: 'Desk', position: { yaw, pitch: 0 } }) as Hotspot;

describe('the side of the hotspot content preview', () => {
  // The aside stands on the side of the view away from the hotspot, wherever the view looks.
  it.each([
    { yaw: 30, view: 0, side: 'left' },
    { yaw: -30, view: 0, side: 'right' },
    { yaw: 0, view: 0, side: 'right' },
    // Looking back over the seam: a hotspot at −170 is right of a view at 175, one at 170 left of −175.
    { yaw: -170, view: 175, side: 'left' },
    { yaw: 170, view: -175, side: 'right' },
    { yaw: 100, view: 120, side: 'right' },
    { yaw: -100, view: -120, side: 'left' },
  ])('a hotspot at yaw $yaw seen from a view at $view: the aside stands $side', ({ yaw, view, side }) => {
    expect(previewSide(at(yaw), view)).toBe(side);
  });
});
