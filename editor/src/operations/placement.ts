// Placing a new hotspot: what is pending while the author aims, the banner that says so, and the edit
// that the click on the panorama makes.

import type { MediaHotspotType, TourAsset, TourDocument, ViewDirection } from '../model.ts';
import { createHotspot, newEntityId } from '../model.ts';
import { edit } from './result.ts';
import type { EditResult } from './result.ts';

/** The kinds placed without a file. */
export type PlainPlacementKind = 'navigation' | 'info' | 'text' | 'link' | 'landmark';

/** A pending placement: a plain kind, or a media kind with its imported asset (not yet in the document) and label. */
export type Placement = { kind: PlainPlacementKind } | { kind: MediaHotspotType; asset: TourAsset; label: string };

export const isMediaPlacement = (placement: Placement): placement is Extract<Placement, { asset: TourAsset }> => 'asset' in placement;

const PLAIN_BANNER_WORDS: Record<PlainPlacementKind, string> = {
  navigation: 'navigation',
  info: 'info',
  text: 'wall text',
  link: 'website link',
  landmark: 'landmark',
};

/** The line over the view while a placement is pending. */
export function placementBanner(placement: Placement): string {
  if (isMediaPlacement(placement)) return `Click panorama to place ${placement.label}`;
  return `Click panorama to place ${PLAIN_BANNER_WORDS[placement.kind]} point`;
}

export const PLACEMENT_CANCELLED = 'Placement cancelled';

const PLAIN_PLACED_MESSAGES: Record<Exclude<PlainPlacementKind, 'navigation'>, string> = {
  info: 'Placed information hotspot',
  text: 'Placed wall text',
  landmark: 'Placed landmark - set its name and second line',
  link: 'Placed website link - add its address under Website link',
};

/** A direction rounded to whole degrees and kept on the panorama. */
export function roundedDirection(at: ViewDirection): ViewDirection {
  return {
    yaw: Math.round(Math.min(180, Math.max(-180, at.yaw))),
    pitch: Math.round(Math.min(90, Math.max(-90, at.pitch))),
  };
}

/**
 * The hotspot the pending placement makes at the clicked direction, appended to the scene (a media
 * placement brings its asset along in the same edit); the new hotspot becomes selected.
 */
export function placeHotspot(document: TourDocument, sceneId: string, placement: Placement, at: ViewDirection): EditResult | null {
  const scene = document.scenes.find((s) => s.id === sceneId);
  if (!scene) return null;
  const media = isMediaPlacement(placement) ? { asset: placement.asset, label: placement.label } : undefined;
  const hotspot = createHotspot(document, scene, placement.kind, newEntityId('hotspot'), roundedDirection(at), media);
  const next: TourDocument = {
    ...document,
    assets: media ? [...document.assets, media.asset] : document.assets,
    scenes: document.scenes.map((s) => (s.id === sceneId ? { ...s, hotspots: [...s.hotspots, hotspot] } : s)),
  };
  const message =
    placement.kind === 'navigation'
      ? `Placed hotspot ${hotspot.label}`
      : isMediaPlacement(placement)
        ? `Placed ${placement.kind} hotspot ${hotspot.label}`
        : PLAIN_PLACED_MESSAGES[placement.kind];
  return edit(next, message, { hotspotId: hotspot.id });
}
