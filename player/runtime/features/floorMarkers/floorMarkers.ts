// Floor rings, floor arrows, standing arrows, highlights, landmarks and wall videos — seam. Until their
// own builders land, each of these kinds is shown as a standard marker at its position, so every
// hotspot stays visible and clickable; wall videos open the information panel when activated.

import type { Hotspot } from '../../../../document/index.ts';
import { buildStandardMarker } from '../../hotspots/hotspots.ts';
import { showPanel } from '../panels/panels.ts';
import type { ThreeNamespace } from '../../core/state.ts';

export { calloutPoleHeight, hasHotspotCallout, hasHotspotPolygon, landmarkHasContent } from '../../../../document/index.ts';

export function buildFloorRing(hotspot: Hotspot): void {
  buildStandardMarker(hotspot);
}

export function buildFloorArrow(hotspot: Hotspot): void {
  buildStandardMarker(hotspot);
}

export function buildStandingArrow(hotspot: Hotspot): void {
  buildStandardMarker(hotspot);
}

export function buildHighlight(hotspot: Hotspot): void {
  buildStandardMarker(hotspot);
}

export function buildLandmark(hotspot: Hotspot): void {
  buildStandardMarker(hotspot);
}

export function buildWallVideo(hotspot: Hotspot): void {
  buildStandardMarker(hotspot);
}

/** Per-frame flow of the floor arrows' chevrons. */
export function updateFloorArrows(): void {}

/** Per-frame easing of the highlight outlines. */
export function updateHotspotPolygons(): void {}

/** The highlight mesh under the pointer, or null (no highlights are drawn yet). */
export function raycastHotspotPolygonAt(_event: MouseEvent): ThreeNamespace.Object3D | null {
  return null;
}

export function setHoveredPolygon(_mesh: ThreeNamespace.Object3D | null): void {}

export function toggleWallVideo(hotspot: Hotspot): void {
  showPanel(hotspot);
}
