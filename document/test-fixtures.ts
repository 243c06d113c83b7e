// Small document builders for the tests of this folder.

import { createTourDocument } from './queries.ts';
import type { Hotspot, NavigationHotspot, TourDocument, TourScene } from './types.ts';

export function nav(id: string, targetSceneId: string, extra: Partial<NavigationHotspot> = {}): NavigationHotspot {
  return { id, type: 'navigation', label: id, position: { yaw: 0, pitch: 0 }, targetSceneId, ...extra };
}

export function scene(id: string, hotspots: Hotspot[] = [], extra: Partial<TourScene> = {}): TourScene {
  return { id, name: `Scene ${id}`, panoramaAssetId: 'pano', hotspots, ...extra };
}

/** A document with a panorama asset `pano`, the given scenes and one area `area-a` (unless overridden). */
export function doc(scenes: TourScene[], extra: Partial<TourDocument> = {}): TourDocument {
  const base = createTourDocument('Test');
  return {
    ...base,
    areas: [{ id: 'area-a', name: 'A' }],
    assets: [{ id: 'pano', name: 'pano.jpg', kind: 'panorama', relativePath: 'assets/pano.jpg' }],
    scenes,
    ...extra,
  };
}
