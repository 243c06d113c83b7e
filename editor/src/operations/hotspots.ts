// Edits of the hotspots of a scene, each with its message.

import type {
  Hotspot,
  HotspotAppearanceChanges,
  HotspotCalloutChanges,
  HotspotOptionChanges,
  InfoHotspot,
  MediaHotspot,
  NavigationHotspot,
  NavigationStyle,
  TourAsset,
  TourDocument,
  TransitionEffect,
  ViewDirection,
  ViewState,
  WallTextChanges,
} from '../model.ts';
import {
  hasHotspotCallout,
  hasHotspotPolygon,
  isMediaHotspot,
  renameHotspot as renameRule,
  setArrowDirection,
  setHotspotAppearance,
  setHotspotCallout,
  setHotspotOptions,
  setHotspotPolygon,
  setHotspotPosition,
  setHotspotShape,
  setNavigationTarget,
  setWallText,
} from '../model.ts';
import { withHotspots } from './quizHotspots.ts';
import { edit } from './result.ts';
import type { Confirmation, EditResult, Selection } from './result.ts';

export const findHotspotIn = (document: TourDocument, sceneId: string, hotspotId: string): Hotspot | undefined =>
  document.scenes.find((s) => s.id === sceneId)?.hotspots.find((h) => h.id === hotspotId);

/**
 * The document with one hotspot changed; null when the scene or the hotspot no longer exists, so an
 * edit of something deleted meanwhile changes nothing.
 */
export function changeHotspot(
  document: TourDocument,
  sceneId: string,
  hotspotId: string,
  change: (hotspot: Hotspot) => Hotspot,
): TourDocument | null {
  if (!findHotspotIn(document, sceneId, hotspotId)) return null;
  const scenes = document.scenes.map((s) =>
    s.id === sceneId ? { ...s, hotspots: s.hotspots.map((h) => (h.id === hotspotId ? change(h) : h)) } : s,
  );
  return { ...document, scenes };
}

/** One hotspot changed by a write rule, with the edit's message; null when it is gone. */
export function editHotspot(
  document: TourDocument,
  sceneId: string,
  hotspotId: string,
  message: string,
  change: (hotspot: Hotspot) => Hotspot,
  select?: Selection,
): EditResult | null {
  const next = changeHotspot(document, sceneId, hotspotId, change);
  return next && edit(next, message, select);
}

export function deleteHotspotConfirmation(document: TourDocument, sceneId: string, hotspotId: string): Confirmation | null {
  const hotspot = findHotspotIn(document, sceneId, hotspotId);
  if (!hotspot) return null;
  return { title: 'Delete hotspot?', message: `Delete hotspot "${hotspot.label}"?`, confirmLabel: 'Delete' };
}

/** Removes the hotspot from its scene (and from the questions of its quiz) and clears the hotspot selection. */
export function deleteHotspot(document: TourDocument, sceneId: string, hotspotId: string): EditResult | null {
  if (!findHotspotIn(document, sceneId, hotspotId)) return null;
  const scenes = document.scenes.map((s) => (s.id === sceneId ? withHotspots(s, s.hotspots.filter((h) => h.id !== hotspotId)) : s));
  return edit({ ...document, scenes }, 'Deleted hotspot', { hotspotId: null });
}

/** Moves a hotspot (a drag in the view or on the mini map, the number fields, the nudge buttons). */
export function moveHotspot(document: TourDocument, sceneId: string, hotspotId: string, to: Partial<ViewDirection>): EditResult | null {
  return editHotspot(document, sceneId, hotspotId, 'Updated hotspot', (h) => setHotspotPosition(h, to));
}

/** Moves a hotspot to the middle of the author's view. */
export function moveHotspotToView(document: TourDocument, sceneId: string, hotspotId: string, camera: ViewDirection): EditResult | null {
  const to = { yaw: Math.round(camera.yaw), pitch: Math.round(camera.pitch) };
  return editHotspot(document, sceneId, hotspotId, 'Moved the hotspot to the middle of the view', (h) => setHotspotPosition(h, to));
}

/**
 * A highlight's new corners (from the view's corner handles): fewer than three turn it back into a
 * marker; losing a corner and any other change say so in their own words.
 */
export function updateHotspotPolygon(
  document: TourDocument,
  sceneId: string,
  hotspotId: string,
  corners: readonly ViewDirection[],
): EditResult | null {
  const hotspot = findHotspotIn(document, sceneId, hotspotId);
  if (!hotspot) return null;
  const before = hasHotspotPolygon(hotspot) ? (hotspot.polygon?.length ?? 0) : 0;
  const updated = setHotspotPolygon(hotspot, corners);
  const message = !hasHotspotPolygon(updated)
    ? 'Turned the highlight back into a marker'
    : (updated.polygon?.length ?? 0) < before
      ? 'Removed a highlight corner'
      : 'Updated hotspot highlight';
  return editHotspot(document, sceneId, hotspotId, message, () => updated);
}

export function renameHotspot(document: TourDocument, sceneId: string, hotspotId: string, text: string): EditResult | null {
  return editHotspot(document, sceneId, hotspotId, 'Updated hotspot', (h) => renameRule(h, text));
}

/** Size, colour, icon, custom image, pulse, label mode and marker shape. */
export function setAppearance(document: TourDocument, sceneId: string, hotspotId: string, changes: HotspotAppearanceChanges): EditResult | null {
  return editHotspot(document, sceneId, hotspotId, 'Updated hotspot appearance', (h) => setHotspotAppearance(h, changes));
}

/** Who sees it, lock, see-through, popup size, playback switches and the other options of its type. */
export function setOptions(document: TourDocument, sceneId: string, hotspotId: string, changes: HotspotOptionChanges): EditResult | null {
  return editHotspot(document, sceneId, hotspotId, 'Updated hotspot options', (h) => setHotspotOptions(h, changes));
}

export const setLocked = (document: TourDocument, sceneId: string, hotspotId: string, locked: boolean) =>
  setOptions(document, sceneId, hotspotId, { locked });

export type InfoContent = Partial<Pick<InfoHotspot, 'description' | 'objectAssetId' | 'linkUrl' | 'linkLabel' | 'linkOpensDirectly'>>;

/** Merges content into an info hotspot; an empty text or null choice removes the field. Other types stay as they are. */
export function setInfoContent(document: TourDocument, sceneId: string, hotspotId: string, content: InfoContent): EditResult | null {
  const hotspot = findHotspotIn(document, sceneId, hotspotId);
  if (hotspot?.type !== 'info') return null;
  return editHotspot(document, sceneId, hotspotId, 'Updated hotspot information', (h) => mergeFields(h, content, ['description']));
}

export type MediaContent = Partial<Pick<MediaHotspot, 'title' | 'description' | 'assetId'>>;

export function setMediaContent(document: TourDocument, sceneId: string, hotspotId: string, content: MediaContent): EditResult | null {
  if (!isMediaHotspot(findHotspotIn(document, sceneId, hotspotId))) return null;
  return editHotspot(document, sceneId, hotspotId, 'Updated media hotspot', (h) => mergeFields(h, content, ['title', 'description']));
}

/**
 * A record with the given fields merged in: null, undefined and the empty text remove a field, except
 * the texts named in `keepEmpty`, which a cleared text field keeps as an empty text.
 */
function mergeFields<T extends object>(record: T, changes: object, keepEmpty: readonly string[]): T {
  const next = { ...record } as Record<string, unknown>;
  for (const [field, value] of Object.entries(changes)) {
    if (value === null || value === undefined || (value === '' && !keepEmpty.includes(field))) delete next[field];
    else next[field] = value;
  }
  return next as T;
}

export function editWallText(document: TourDocument, sceneId: string, hotspotId: string, changes: WallTextChanges): EditResult | null {
  if (findHotspotIn(document, sceneId, hotspotId)?.type !== 'text') return null;
  return editHotspot(document, sceneId, hotspotId, 'Updated wall text', (h) => setWallText(h, changes));
}

/** Shape → highlight: the starting rectangle around the hotspot. */
export function turnIntoHighlight(document: TourDocument, sceneId: string, hotspotId: string): EditResult | null {
  if (findHotspotIn(document, sceneId, hotspotId)?.type === 'text') return null;
  return editHotspot(document, sceneId, hotspotId, 'Turned the hotspot into a highlight', (h) => setHotspotShape(h, 'highlight'));
}

/** Shape → marker: no card and no outline. */
export function turnIntoMarker(document: TourDocument, sceneId: string, hotspotId: string): EditResult | null {
  return editHotspot(document, sceneId, hotspotId, 'Turned the hotspot back into a marker', (h) => setHotspotShape(h, 'marker'));
}

/** Shape → landmark, and the landmark card's fields afterwards (second line, card colour, pole height). */
export function editLandmark(
  document: TourDocument,
  sceneId: string,
  hotspotId: string,
  changes: HotspotCalloutChanges = { subtitle: '' },
): EditResult | null {
  const hotspot = findHotspotIn(document, sceneId, hotspotId);
  if (!hotspot || hotspot.type === 'text') return null;
  const message = hasHotspotCallout(hotspot) ? 'Updated landmark' : 'Turned the hotspot into a landmark';
  return editHotspot(document, sceneId, hotspotId, message, (h) => setHotspotCallout(h, changes));
}

/** One navigation hotspot changed; other types stay as they are. */
function editNavigation(
  document: TourDocument,
  sceneId: string,
  hotspotId: string,
  message: string,
  change: (hotspot: NavigationHotspot) => NavigationHotspot,
): EditResult | null {
  if (findHotspotIn(document, sceneId, hotspotId)?.type !== 'navigation') return null;
  return editHotspot(document, sceneId, hotspotId, message, (h) => change(h as NavigationHotspot));
}

export function setTarget(document: TourDocument, sceneId: string, hotspotId: string, targetSceneId: string): EditResult | null {
  const scene = document.scenes.find((s) => s.id === sceneId);
  if (!scene || !document.scenes.some((s) => s.id === targetSceneId)) return null;
  return editNavigation(document, sceneId, hotspotId, 'Updated navigation target', (h) => setNavigationTarget(document, scene, h, targetSceneId));
}

export function setNavigationStyle(document: TourDocument, sceneId: string, hotspotId: string, navigationStyle: NavigationStyle): EditResult | null {
  return editNavigation(document, sceneId, hotspotId, 'Updated navigation style', (h) => ({ ...h, navigationStyle }));
}

export function setArrow(document: TourDocument, sceneId: string, hotspotId: string, degrees: number): EditResult | null {
  return editNavigation(document, sceneId, hotspotId, 'Updated arrow direction', (h) => setArrowDirection(h, degrees));
}

export function setTransition(
  document: TourDocument,
  sceneId: string,
  hotspotId: string,
  changes: { transitionEffect?: TransitionEffect; transitionSpeedMs?: number },
): EditResult | null {
  return editNavigation(document, sceneId, hotspotId, 'Updated navigation transition', (h) => ({ ...h, ...changes }));
}

/** The document with an imported asset added and one hotspot changed to use it; null when the hotspot is gone. */
function attachAsset(
  document: TourDocument,
  sceneId: string,
  hotspotId: string,
  asset: TourAsset,
  message: string,
  change: (hotspot: Hotspot) => Hotspot,
  select?: Selection,
): EditResult | null {
  const next = changeHotspot(document, sceneId, hotspotId, change);
  return next && edit({ ...next, assets: [...next.assets, asset] }, message, select);
}

/** An uploaded picture becomes the hotspot's marker. */
export function attachMarkerImage(document: TourDocument, sceneId: string, hotspotId: string, asset: TourAsset): EditResult | null {
  return attachAsset(document, sceneId, hotspotId, asset, `Set ${asset.name} as the marker image`, (h) =>
    setHotspotAppearance(h, { iconAssetId: asset.id }),
  );
}

/** An uploaded picture shown above an info hotspot's text. */
export function attachInfoPicture(document: TourDocument, sceneId: string, hotspotId: string, asset: TourAsset): EditResult | null {
  if (findHotspotIn(document, sceneId, hotspotId)?.type !== 'info') return null;
  return attachAsset(document, sceneId, hotspotId, asset, `Added ${asset.name} to the popup`, (h) => setHotspotOptions(h, { imageAssetId: asset.id }));
}

/** An uploaded picture appended to an image hotspot's gallery. */
export function attachGalleryPicture(document: TourDocument, sceneId: string, hotspotId: string, asset: TourAsset): EditResult | null {
  const hotspot = findHotspotIn(document, sceneId, hotspotId);
  if (hotspot?.type !== 'image') return null;
  const gallery = [...(hotspot.gallery ?? []), { assetId: asset.id }];
  return attachAsset(document, sceneId, hotspotId, asset, `Added ${asset.name} to the gallery`, (h) => setHotspotOptions(h, { gallery }));
}

/** An uploaded model becomes an info hotspot's 3D view; the hotspot becomes selected. */
export function attachModel(document: TourDocument, sceneId: string, hotspotId: string, asset: TourAsset, label: string): EditResult | null {
  if (findHotspotIn(document, sceneId, hotspotId)?.type !== 'info') return null;
  return attachAsset(document, sceneId, hotspotId, asset, `Attached 3D model ${label}`, (h) => ({ ...h, objectAssetId: asset.id }), {
    hotspotId,
  });
}

/** Where visitors look when this navigation hotspot brings them to its target: the camera, rounded. */
export function setArrivalView(document: TourDocument, sceneId: string, hotspotId: string, camera: ViewState): EditResult | null {
  return editNavigation(document, sceneId, hotspotId, 'Set where visitors look when they arrive', (h) => setHotspotOptions(h, { targetView: camera }));
}
