// The tour's viewer settings laid over the player's defaults.

import type { ViewerSettings } from '../../../document/index.ts';
import { tourProject } from './embedded.ts';

export type PlayerViewerSettings = Partial<ViewerSettings> &
  Pick<ViewerSettings, 'sceneMenu' | 'autoRotate' | 'showHint' | 'shareButton'>;

let cached: PlayerViewerSettings | null = null;

export function mergedViewerSettings(viewer: Partial<ViewerSettings> | undefined): PlayerViewerSettings {
  return { sceneMenu: true, autoRotate: false, showHint: true, shareButton: true, ...(viewer ?? {}) };
}

export function viewerSettings(): PlayerViewerSettings {
  if (!cached) cached = mergedViewerSettings(tourProject().viewer);
  return cached;
}
