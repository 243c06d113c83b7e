// Pure presentation rules of hotspots: per-type colours, labels and icons, sizes, opacity, where a
// hotspot is shown, and the entrance staging of page nodes.

import { hotspotMediaAssetId, type Hotspot, type TourAsset } from '../../../document/index.ts';
import { clamp } from '../core/math.ts';

export {
  clampIconSize,
  clampTextSize,
  defaultColor,
  hotspotColor,
  hotspotIconName,
  hotspotTypeLabel,
  isMediaHotspot,
  hasHotspotCallout,
  hasHotspotPolygon,
  calloutPoleHeight,
} from '../../../document/index.ts';

/** A hotspot's media asset: an info hotspot's `objectAssetId` asset, a media hotspot's `assetId`
 *  asset, else none (also none when the id names no asset of the tour). */
export function mediaAssetForHotspot(hotspot: Partial<Hotspot>, assets: readonly TourAsset[]): TourAsset | undefined {
  const id = hotspotMediaAssetId(hotspot);
  return id === undefined ? undefined : assets.find((asset) => asset.id === id);
}

/** A hotspot's opacity: its `opacity` within 0.3…1 when a number, else 1. */
export function hotspotOpacity(opacity: unknown): number {
  return typeof opacity === 'number' && Number.isFinite(opacity) ? clamp(opacity, 0.3, 1) : 1;
}

export type ShowInMode = 'all' | 'browser' | 'vr';

export function showInOf(hotspot: Pick<Hotspot, 'showIn'>): ShowInMode {
  return hotspot.showIn === 'browser' || hotspot.showIn === 'vr' ? hotspot.showIn : 'all';
}

/** Whether a 3D hotspot mesh is drawn in the current mode. */
export function meshVisibleIn(showIn: ShowInMode, vrActive: boolean, drawnOnFlatScreens: boolean): boolean {
  const modeAllows = showIn === 'all' || (showIn === 'vr' ? vrActive : !vrActive);
  return modeAllows && (vrActive || drawnOnFlatScreens);
}

export type EntranceMode = 'pop' | 'fade' | 'off';

export function entranceMode(setting: unknown, reducedMotion: boolean): EntranceMode {
  if (reducedMotion) return 'off';
  return setting === 'fade' || setting === 'off' ? setting : 'pop';
}

export const REVEAL_STAGGER_MS = 70;
export const MAX_STAGGERED_REVEALS = 6;
export const REVEAL_MARGIN = 1.3;

/** Delay of the n-th node revealed in one frame (counting from 0): 0, 70, …, 420, 420, … ms. */
export function revealDelayMs(n: number): number {
  return Math.min(n, MAX_STAGGERED_REVEALS) * REVEAL_STAGGER_MS;
}

export type EntranceAction = 'reveal' | 'await' | 'none';

/**
 * What the entrance does with a page node this frame: reveal one coming into view, send a revealed one
 * back to waiting once covered, hidden or beyond the 1.3 margin (so nodes near the edge do not
 * flicker), or nothing.
 */
export function entranceAction(
  revealed: boolean,
  projected: { x: number; y: number },
  shown: boolean,
  covered: boolean,
): EntranceAction {
  const inView = !covered && shown && Math.abs(projected.x) < 1 && Math.abs(projected.y) < 1;
  if (!revealed) return inView ? 'reveal' : 'none';
  const gone = covered || !shown || Math.abs(projected.x) > REVEAL_MARGIN || Math.abs(projected.y) > REVEAL_MARGIN;
  return gone ? 'await' : 'none';
}
