import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { TourAsset, TourDocument } from '../model.ts';
import { placeHotspot, placementBanner } from './placement.ts';
import type { Placement } from './placement.ts';

const clip: TourAsset = { id: 'asset-video-1', name: 'walk.mp4', kind: 'video', relativePath: 'assets/walk.mp4' };

function twoScenes(): TourDocument {
  return {
    ...createTourDocument('Place'),
    scenes: [
      { id: 'hall', name: 'Hall', panoramaAssetId: 'p', hotspots: [] },
      { id: 'yard', name: 'Yard', panoramaAssetId: 'p', hotspots: [] },
    ],
  };
}

describe('placing a hotspot', () => {
  it.each<[string, Placement, string, string, string]>([
    ['navigation', { kind: 'navigation' }, 'Click panorama to place navigation point', 'Placed hotspot Yard', 'navigation'],
    ['info', { kind: 'info' }, 'Click panorama to place info point', 'Placed information hotspot', 'info'],
    ['wall text', { kind: 'text' }, 'Click panorama to place wall text point', 'Placed wall text', 'text'],
    ['landmark', { kind: 'landmark' }, 'Click panorama to place landmark point', 'Placed landmark - set its name and second line', 'info'],
    ['link', { kind: 'link' }, 'Click panorama to place website link point', 'Placed website link - add its address under Website link', 'info'],
    ['media', { kind: 'video', asset: clip, label: 'Walk' }, 'Click panorama to place Walk', 'Placed video hotspot Walk', 'video'],
  ])('%s: banner, message, type, and the new hotspot selected', (_name, placement, banner, message, type) => {
    expect(placementBanner(placement)).toBe(banner);
    const result = placeHotspot(twoScenes(), 'hall', placement, { yaw: 10.4, pitch: -3.6 })!;
    expect(result.message).toBe(message);
    const placed = result.document.scenes[0].hotspots;
    expect(placed).toHaveLength(1);
    expect(placed[0]).toMatchObject({ type, position: { yaw: 10, pitch: -4 } });
    expect(placed[0].id).toMatch(/^hotspot-/);
    expect(result.select).toEqual({ hotspotId: placed[0].id });
    expect(result.document.scenes[1].hotspots).toEqual([]);
  });

  it('adds the held asset in the same edit, and only for media', () => {
    const media = placeHotspot(twoScenes(), 'hall', { kind: 'video', asset: clip, label: 'Walk' }, { yaw: 0, pitch: 0 })!;
    expect(media.document.assets.map((a) => a.id)).toEqual([clip.id]);
    expect(media.document.scenes[0].hotspots[0]).toMatchObject({ assetId: clip.id, label: 'Walk' });
    expect(placeHotspot(twoScenes(), 'hall', { kind: 'info' }, { yaw: 0, pitch: 0 })!.document.assets).toEqual([]);
  });

  it.each([
    [{ yaw: 180.4, pitch: 90.4 }, { yaw: 180, pitch: 90 }],
    [{ yaw: -181, pitch: -95 }, { yaw: -180, pitch: -90 }],
    [{ yaw: -179.5, pitch: 0.5 }, { yaw: -179, pitch: 1 }],
  ])('rounds and keeps %o on the panorama', (at, expected) => {
    expect(placeHotspot(twoScenes(), 'yard', { kind: 'info' }, at)!.document.scenes[1].hotspots[0].position).toEqual(expected);
  });

  it('changes nothing in a scene that no longer exists', () => {
    expect(placeHotspot(twoScenes(), 'gone', { kind: 'info' }, { yaw: 0, pitch: 0 })).toBeNull();
  });
});
