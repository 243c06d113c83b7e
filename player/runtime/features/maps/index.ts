// The maps: the tour map panel under the header's map button, and the live floor-plan map (corner
// map, large map, view cone) for tours whose floor plans have scenes pinned on them.

import { mapFloors } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { installLiveMap } from './liveMap.ts';
import { installTourMapPanel } from './tourMapPanel.ts';

export function installMaps(core: PlayerCore): void {
  installTourMapPanel(core);
  const floors = mapFloors(core.config.project);
  if (floors.length > 0) installLiveMap(core, floors);
}
