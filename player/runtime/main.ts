// The player runtime's entry: runs once when the document loads. It wires every Part's controls,
// reads the deep link and calls `start`, which loads three.js and opens the first scene.

import { byId } from './core/dom.ts';
import { sceneById } from './core/lookups.ts';
import { runtimeFlags, sceneState } from './core/state.ts';
import { createRenderer, animate, errorMessage, installViewHooks, showError, updateCamera } from './core/viewer.ts';
import { setUpTheme } from './features/chrome/theme.ts';
import { setUpTourChrome, welcomeState } from './features/chrome/chrome.ts';
import { setUpInput, isDragging } from './features/input/input.ts';
import { isMotionActive, setUpMotion } from './features/motion/motion.ts';
import { autoRotateHooks } from './features/autoRotate/autoRotate.ts';
import { isGuidedTourRunning } from './features/guidedTour/guidedTour.ts';
import { isMessagePanelOpen } from './features/panels/panels.ts';
import { isTourChromeVisible } from './features/chrome/chrome.ts';
import { viewerSettings } from './core/settings.ts';
import { panoramaHooks, prefetchScenePanorama, setUpVideoControls } from './features/scenes/panorama.ts';
import { installAiAssistantHooks } from './features/extras/extras.ts';
import { installVrPanelHooks } from './features/vr/vrPanel.ts';
import { sceneIdFromLocation, setUpShareButton, viewFromLocation } from './features/share/share.ts';
import { openScene, setUpRestart, startSceneId } from './features/scenes/navigation.ts';
import { setUpBottomSceneTitle } from './features/sceneTitle/sceneTitle.ts';
import { setUpSceneMenu } from './features/sceneMenu/sceneMenu.ts';
import { maybeShowLookHint } from './features/lookHint/lookHint.ts';
import type { LinkedView } from './core/deepLink.ts';

let started = false;

/** Loads three.js, creates the renderer, starts the frame loop and opens the first scene. */
export async function start(arrivalView: LinkedView | null): Promise<void> {
  if (started) return;
  started = true;
  try {
    await createRenderer();
    animate();
    if (!sceneState.activeSceneId) {
      showError('This tour has no scenes.');
      return;
    }
    await openScene(sceneState.activeSceneId, { arrivalView });
    maybeShowLookHint();
  } catch (error) {
    showError(errorMessage(error, 'Could not start the tour viewer.'));
  }
}

function readMedia(query: string): boolean {
  try {
    return window.matchMedia(query).matches;
  } catch {
    return false;
  }
}

function main(): void {
  runtimeFlags.prefersReducedMotion = readMedia('(prefers-reduced-motion: reduce)');
  runtimeFlags.coarsePointer = readMedia('(pointer: coarse)');
  installViewHooks();
  installAiAssistantHooks();
  installVrPanelHooks();
  setUpTourChrome();
  setUpTheme();
  panoramaHooks.showError = showError;
  autoRotateHooks.updateCamera = updateCamera;
  autoRotateHooks.conditions = () => ({
    welcomeRotating: welcomeState.rotateBackground && welcomeState.shown && !welcomeState.dismissed,
    dragging: isDragging(),
    autoRotateSetting: viewerSettings().autoRotate,
    guidedTourRunning: isGuidedTourRunning(),
    motionActive: isMotionActive(),
    chromeVisible: isTourChromeVisible(),
    panelOpen: isMessagePanelOpen(),
  });
  setUpInput();
  setUpMotion();
  setUpVideoControls();
  setUpShareButton();
  setUpRestart();
  setUpBottomSceneTitle();

  const linkedScene = sceneIdFromLocation();
  const linkedView = linkedScene ? viewFromLocation() : null;
  sceneState.activeSceneId = linkedScene ?? startSceneId();
  prefetchScenePanorama(sceneById(sceneState.activeSceneId));
  setUpSceneMenu();
  updateCamera();
  void start(linkedView);
}

if (typeof document !== 'undefined' && byId('tour')) {
  try {
    main();
  } catch (error) {
    showError(errorMessage(error, 'Could not start the tour viewer.'));
  }
}

