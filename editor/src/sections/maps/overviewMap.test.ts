import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../../model.ts';
import type { Hotspot, TourDocument } from '../../model.ts';
import { moveHotspotOnOverview, overviewDirection, overviewPoint } from './overviewMap.ts';

const spot = (id: string, extra: Partial<Hotspot> = {}): Hotspot => ({ id, type: 'info', label: id, position: { yaw: 10, pitch: 5 }, ...extra }) as Hotspot;
const room = (): TourDocument => ({
  ...createTourDocument('Room'),
  scenes: [{ id: 's', name: 'S', panoramaAssetId: 'p', hotspots: [spot('free'), spot('locked', { locked: true })] }],
});

describe('overview map', () => {
  it.each([
    [0, 0, 0.5, 0.5],
    [-180, 90, 0, 0],
    [180, -90, 1, 1],
    [90, 45, 0.75, 0.25],
  ])('yaw %d, pitch %d sits at (%d, %d) and reads back', (yaw, pitch, x, y) => {
    expect(overviewPoint(yaw, pitch)).toEqual({ x, y });
    expect(overviewDirection(x, y)).toEqual({ yaw, pitch });
  });

  it('keeps points dragged off the map within the sphere, in whole degrees', () => {
    expect(overviewDirection(-0.2, 1.4)).toEqual({ yaw: -180, pitch: -90 });
    expect(overviewDirection(0.5014, 0.2486)).toEqual({ yaw: 1, pitch: 45 });
  });

  it('moves a hotspot and leaves a locked one where it is', () => {
    const result = moveHotspotOnOverview(room(), 's', 'free', 0.75, 0.5)!;
    expect(result.message).toBe('Updated hotspot');
    expect(result.document.scenes[0].hotspots[0].position).toEqual({ yaw: 90, pitch: 0 });
    expect(moveHotspotOnOverview(room(), 's', 'locked', 0.75, 0.5)).toBeNull();
    expect(moveHotspotOnOverview(room(), 's', 'gone', 0.75, 0.5)).toBeNull();
  });
});
