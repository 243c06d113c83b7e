// The player runtime's entry: runs once when the document loads. It wires every Part's controls,
// reads the deep link and calls `start`, which loads three.js and opens the first scene.

import { byId } from './dom.ts';
import { sceneById } from './lookups.ts';
import { runtimeFlags, sceneState } from './state.ts';
import { createRenderer, animate, errorMessage, installViewHooks, showError, updateCamera } from './viewer.ts';
import { setUpTheme } from './theme.ts';
import { setUpTourChrome, welcomeState } from './chrome.ts';
import { setUpInput, isDragging } from './input.ts';
import { isMotionActive, setUpMotion } from './motion.ts';
import { autoRotateHooks } from './autoRotate.ts';
import { isGuidedTourRunning } from './guidedTour.ts';
import { isMessagePanelOpen } from './panels.ts';
import { isTourChromeVisible } from './chrome.ts';
import { viewerSettings } from './settings.ts';
import { panoramaHooks, prefetchScenePanorama, setUpVideoControls } from './panorama.ts';
import { installAiAssistantHooks } from './extras.ts';
import { installVrPanelHooks } from './vrPanel.ts';
import { sceneIdFromLocation, setUpShareButton, viewFromLocation } from './share.ts';
import { openScene, setUpRestart, startSceneId } from './navigation.ts';
import { setUpBottomSceneTitle } from './sceneTitle.ts';
import { setUpSceneMenu } from './sceneMenu.ts';
import { maybeShowLookHint } from './lookHint.ts';
import type { LinkedView } from './deepLink.ts';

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

