// The tour's viewer settings laid over the player's defaults.

import type { ViewerSettings } from '../../../document/index.ts';

export type PlayerViewerSettings = Partial<ViewerSettings> &
  Pick<ViewerSettings, 'sceneMenu' | 'autoRotate' | 'showHint' | 'shareButton'>;

export function mergedViewerSettings(viewer: Partial<ViewerSettings> | undefined): PlayerViewerSettings {
  return { sceneMenu: true, autoRotate: false, showHint: true, shareButton: true, ...(viewer ?? {}) };
}
