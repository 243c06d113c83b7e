// The player runtime's entry: runs once when the document loads. It creates the core, lets the hotspot
// layer and every feature install themselves with it, and starts the tour.

import { createPlayerCore, type FeatureInstaller } from './core/index.ts';
import { byId } from './core/dom.ts';
import { errorMessage } from './core/status.ts';
import { installHotspots } from './hotspots/index.ts';
import { installAutoRotate } from './features/autoRotate/index.ts';
import { installChrome } from './features/chrome/index.ts';
import { installContactRail } from './features/contact/index.ts';
import { installExtras } from './features/extras/index.ts';
import { installGuidedTour } from './features/guidedTour/index.ts';
import { installHelp } from './features/help/index.ts';
import { installInput } from './features/input/index.ts';
import { installLookHint } from './features/lookHint/index.ts';
import { installMaps } from './features/maps/index.ts';
import { installMotion } from './features/motion/index.ts';
import { installPanels } from './features/panels/index.ts';
import { installVrPanel } from './features/panels/vrPanel/index.ts';
import { installPlanet } from './features/planet/index.ts';
import { installSceneExtras } from './features/sceneExtras/index.ts';
import { installSceneMenu } from './features/sceneMenu/index.ts';
import { installScenes } from './features/scenes/index.ts';
import { installSceneTitle } from './features/sceneTitle/index.ts';
import { installShare } from './features/share/index.ts';
import { installSnapshot } from './features/snapshot/index.ts';
import { installTraining } from './features/training/index.ts';
import { installVr } from './features/vr/index.ts';
import { installVrDock } from './features/vr/dock.ts';
import { installVrSync } from './features/vrSync/index.ts';
import { installWelcome } from './features/welcome/index.ts';

/** Install order is the order in which listeners hear each fact and work runs within a frame stage. */
export const FEATURES: readonly FeatureInstaller[] = [
  installHotspots,
  installVrSync,
  installExtras,
  installChrome,
  installContactRail,
  installHelp,
  installVr,
  installInput,
  installMotion,
  installAutoRotate,
  installScenes,
  installShare,
  installSnapshot,
  installSceneTitle,
  installSceneMenu,
  installSceneExtras,
  installMaps,
  installLookHint,
  installPanels,
  installVrPanel,
  installPlanet,
  installWelcome,
  installTraining,
  installGuidedTour,
  installVrDock,
];

if (typeof document !== 'undefined' && byId('tour')) {
  const core = createPlayerCore();
  // Importing three.js is the longest step before the first frame: it starts before the features
  // install, so that its compilation overlaps their set-up instead of following it.
  void core.loadThree().catch(() => undefined);
  try {
    for (const install of FEATURES) install(core);
    void core.start();
  } catch (error) {
    core.status.showError(errorMessage(error, 'Could not start the tour viewer.'));
  }
}
