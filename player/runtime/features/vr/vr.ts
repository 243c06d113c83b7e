// VR mode (immersive WebXR and the desktop simulated stereo) — seam. The viewer core, panorama,
// hotspot and navigation code call these entry points; for now the tour runs on flat screens only:
// VR is never active, the VR fade resolves at once and the per-frame VR work does nothing.

import type { TourScene } from '../../../../document/index.ts';
import { byId } from '../../core/dom.ts';

export function isVrActive(): boolean {
  return false;
}

export function isDesktopVrActive(): boolean {
  return false;
}

export function isVrPanelOpen(): boolean {
  return false;
}

/** Reflects the VR state on the page (`vr-active` on `#tour` hides the page-only interface). */
export function updateVrUi(active: boolean): void {
  byId('tour')?.classList.toggle('vr-active', active);
}

export function setUpXrControllers(): void {}

/** Per-frame VR work of the render step (controllers, fade, panels, dock, title, gaze). */
export function updateVrFrame(): void {}

/** Fades the headset view towards black (1) or clear (0). */
export function vrFadeTo(_target: number, _durationMs: number): Promise<void> {
  return Promise.resolve();
}

export function showVrArrivalTitle(_scene: TourScene): void {}

export function hideVrHoverLabel(): void {
  const label = byId('vrHoverLabel');
  if (label) label.classList.remove('visible');
}

/** Draws the side-by-side stereo view; false when desktop VR is off (the normal draw follows). */
export function renderDesktopVrFrame(): boolean {
  return false;
}

/** Per-frame motion of the 3D markers in VR (pop-in, pulses, chevron flow). */
export function updateVrHotspotMotion(): void {}
