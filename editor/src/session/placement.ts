// Placing a hotspot and choosing a navigation hotspot's arrival view: the UI-slice steps around the
// operations, for the palette, the banners, the panorama view's clicks and the Escape key.

import type { ViewDirection } from '../model.ts';
import { findHotspotIn, setArrivalView, setOptions } from '../operations/hotspots.ts';
import { isMediaPlacement, placeHotspot, placementBanner, PLACEMENT_CANCELLED } from '../operations/placement.ts';
import type { Placement } from '../operations/placement.ts';
import { nextFocusRequest } from '../state/uiSlice.ts';
import type { DocumentEditing } from './editing.ts';

/** What placing and arrival picks need: the open document, the selection and the view's direction. */
export type Placing = Pick<DocumentEditing, 'activeScene' | 'apply' | 'camera' | 'getState' | 'selectHotspot' | 'setActiveScene' | 'setStatus' | 'ui'>;

/** Frees the in-memory URL of a media placement's held file (the stored file stays in the project). */
function releaseHeld(placement: Placement | null): void {
  const url = placement && isMediaPlacement(placement) ? placement.asset.objectUrl : undefined;
  if (url?.startsWith('blob:')) URL.revokeObjectURL(url);
}

/** Waits for a click on the panorama; replaces a pending placement and clears the hotspot selection. */
export function startPlacement(session: Placing, placement: Placement): void {
  if (!session.activeScene()) {
    releaseHeld(placement);
    return;
  }
  const previous = session.ui.get().placement;
  if (previous !== placement) releaseHeld(previous);
  session.ui.set({ placement, selectedHotspotId: null, arrivalPick: null });
  session.setStatus(`${placementBanner(placement)} - or press Escape to cancel`);
}

/** Ends a pending placement without a hotspot (the Cancel button, Escape). */
export function cancelPlacement(session: Placing): void {
  const { placement } = session.ui.get();
  if (!placement) return;
  releaseHeld(placement);
  session.ui.set({ placement: null });
  session.setStatus(PLACEMENT_CANCELLED);
}

/** The click on the panorama: the pending hotspot goes there, in the active scene, and is selected. */
export function placeAt(session: Placing, at: ViewDirection): void {
  const { placement, document } = session.getState();
  const scene = session.activeScene();
  if (!placement || !scene) return;
  session.ui.set({ placement: null });
  session.apply(placeHotspot(document, scene.id, placement, at));
}

/** Opens the target scene of a navigation hotspot so that the author can look where visitors should arrive. */
export function startArrivalPick(session: Placing, sceneId: string, hotspotId: string): void {
  const { document, placement } = session.getState();
  const hotspot = findHotspotIn(document, sceneId, hotspotId);
  if (hotspot?.type !== 'navigation' || !document.scenes.some((s) => s.id === hotspot.targetSceneId)) return;
  if (placement) cancelPlacement(session);
  session.setActiveScene(hotspot.targetSceneId);
  session.ui.set({ arrivalPick: { sceneId, hotspotId, targetSceneId: hotspot.targetSceneId } });
  if (hotspot.targetView) session.ui.set({ focusRequest: nextFocusRequest(session.ui.get().focusRequest, hotspot.targetView) });
}

/** Turns the view to a hotspot of the active scene, so that the one being worked on is in sight. */
function turnToHotspot(session: Placing, sceneId: string, hotspotId: string): void {
  const position = findHotspotIn(session.getState().document, sceneId, hotspotId)?.position;
  if (position) session.ui.set({ focusRequest: nextFocusRequest(session.ui.get().focusRequest, position) });
}

/** Selects a hotspot of the active scene chosen from a list, and turns the view to it. */
export function chooseHotspot(session: Placing, hotspotId: string): void {
  const sceneId = session.activeScene()?.id;
  session.selectHotspot(hotspotId);
  if (sceneId) turnToHotspot(session, sceneId, hotspotId);
}

/** Back to the hotspot's own scene with the hotspot selected and in sight. */
function endArrivalPick(session: Placing): void {
  const { arrivalPick } = session.ui.get();
  if (!arrivalPick) return;
  session.setActiveScene(arrivalPick.sceneId);
  session.ui.set({ arrivalPick: null, selectedHotspotId: arrivalPick.hotspotId });
  turnToHotspot(session, arrivalPick.sceneId, arrivalPick.hotspotId);
}

/** "Use this view": the camera's pose becomes the hotspot's arrival view. */
export function applyArrivalView(session: Placing): void {
  const { arrivalPick, document } = session.getState();
  if (!arrivalPick) return;
  session.apply(setArrivalView(document, arrivalPick.sceneId, arrivalPick.hotspotId, session.camera.get()));
  endArrivalPick(session);
}

export const cancelArrivalPick = (session: Placing): void => endArrivalPick(session);

/** "Reset": visitors arrive at the target scene's own starting view again. */
export function resetArrivalView(session: Placing, sceneId: string, hotspotId: string): void {
  session.apply(setOptions(session.getState().document, sceneId, hotspotId, { targetView: null }));
}

/** Escape: a pending placement or arrival pick ends first, else the hotspot selection is cleared. */
export function escape(session: Placing): void {
  const { placement, arrivalPick, selectedHotspotId } = session.getState();
  if (placement) cancelPlacement(session);
  else if (arrivalPick) cancelArrivalPick(session);
  else if (selectedHotspotId) session.selectHotspot(null);
}
