// Document-level queries. All of them read only and survive missing records, wrong types and dangling
// ids: a reference that names nothing is treated as unset.

import { GENERAL_AREA_ID, GENERAL_AREA_NAME, newEntityId, nowTimestamp } from './ids.ts';
import {
  defaultAiBot,
  defaultGuidedTour,
  defaultSiteMap,
  defaultTourTheme,
  defaultTraining,
  defaultViewer,
  defaultVrHud,
  defaultWelcomePage,
} from './settings.ts';
import type { Hotspot, NavigationHotspot, TourArea, TourAsset, TourDocument, TourScene } from './types.ts';
import { isRecord, recordOf, recordsOf } from './util.ts';

export const UNTITLED_TOUR_NAME = 'Untitled VR Tour';
export const UNTITLED_AREA_NAME = 'Untitled Area';
export const UNTITLED_SCENE_NAME = 'Untitled Scene';
export const UNTITLED_HOTSPOT_NAME = 'Untitled Hotspot';
export const UNTITLED_ASSET_NAME = 'Untitled Asset';
export const UNTITLED_PIN_LABEL = 'Untitled pin';
export const MISSING_SCENE_LABEL = 'Missing scene';

/** A new document with one area "General" and the default tour-wide records. */
export function createTourDocument(name?: string): TourDocument {
  const now = nowTimestamp();
  const trimmed = typeof name === 'string' ? name.trim() : '';
  // guidedTour is written into new documents so that every record is in place from the start.
  return {
    schemaVersion: 1,
    id: newEntityId('project'),
    name: trimmed || UNTITLED_TOUR_NAME,
    createdAt: now,
    updatedAt: now,
    areas: [{ id: newEntityId('area'), name: GENERAL_AREA_NAME }],
    scenes: [],
    assets: [],
    floorplans: [],
    theme: defaultTourTheme(),
    welcomePage: defaultWelcomePage(),
    siteMap: defaultSiteMap(),
    training: defaultTraining(),
    aiBot: defaultAiBot(),
    vrHud: defaultVrHud(),
    viewer: defaultViewer(),
    guidedTour: defaultGuidedTour(),
    settings: {},
  };
}

/** A copy with `updatedAt` set to now. */
export function touchDocument<T extends { updatedAt?: string }>(document: T): T {
  return { ...document, updatedAt: nowTimestamp() };
}

/** The scenes of a document (an empty list when the field is missing or not a list). */
export function documentScenes(document: Partial<Pick<TourDocument, 'scenes'>> | undefined): TourScene[] {
  return recordsOf<TourScene>(document?.scenes);
}

/** The assets of a document (an empty list when the field is missing or not a list). */
export function documentAssets(document: Partial<Pick<TourDocument, 'assets'>> | undefined): TourAsset[] {
  return recordsOf<TourAsset>(document?.assets);
}

/** The hotspots of a scene (an empty list when the field is missing or not a list). */
export function sceneHotspots(scene: Partial<Pick<TourScene, 'hotspots'>> | undefined): Hotspot[] {
  return recordsOf<Hotspot>(scene?.hotspots);
}

export function sceneById(document: Partial<Pick<TourDocument, 'scenes'>> | undefined, sceneId: unknown): TourScene | undefined {
  if (typeof sceneId !== 'string' || sceneId === '') return undefined;
  return documentScenes(document).find((scene) => scene.id === sceneId);
}

export function assetById(document: Partial<Pick<TourDocument, 'assets'>> | undefined, assetId: unknown): TourAsset | undefined {
  if (typeof assetId !== 'string' || assetId === '') return undefined;
  return documentAssets(document).find((asset) => asset.id === assetId);
}

/** The hotspot with the given id anywhere in the document, with its scene. */
export function findHotspot(
  document: Partial<Pick<TourDocument, 'scenes'>> | undefined,
  hotspotId: unknown,
): { scene: TourScene; hotspot: Hotspot } | undefined {
  if (typeof hotspotId !== 'string') return undefined;
  for (const scene of documentScenes(document)) {
    const hotspot = sceneHotspots(scene).find((h) => h.id === hotspotId);
    if (hotspot) return { scene, hotspot };
  }
  return undefined;
}

/** The scene named by `settings.startSceneId` when it exists, else the first scene, else undefined. */
export function startScene(document: Partial<Pick<TourDocument, 'scenes' | 'settings'>> | undefined): TourScene | undefined {
  const settings = isRecord(document?.settings) ? document.settings : undefined;
  return sceneById(document, settings?.startSceneId) ?? documentScenes(document)[0];
}

/** The implicit area used when a document has none. */
export function generalArea(): TourArea {
  return { id: GENERAL_AREA_ID, name: GENERAL_AREA_NAME };
}

/** `areas` when it has at least one entry, otherwise the single implicit area `area-general` "General". */
export function getProjectAreas(document: Partial<Pick<TourDocument, 'areas'>> | undefined): TourArea[] {
  const areas = recordsOf<TourArea>(document?.areas);
  return areas.length > 0 ? areas : [generalArea()];
}

/** The area a scene counts in: its `areaId` when that names an area, else the first area. */
export function getSceneAreaId(document: Partial<Pick<TourDocument, 'areas'>> | undefined, scene: Partial<TourScene> | undefined): string {
  const areas = getProjectAreas(document);
  const areaId = scene?.areaId;
  if (typeof areaId === 'string' && areas.some((area) => area.id === areaId)) return areaId;
  return typeof areas[0]?.id === 'string' ? areas[0].id : GENERAL_AREA_ID;
}

/** The scenes that count in an area, in document order. */
export function scenesInArea(document: Partial<Pick<TourDocument, 'areas' | 'scenes'>> | undefined, areaId: string): TourScene[] {
  return documentScenes(document).filter((scene) => getSceneAreaId(document, scene) === areaId);
}

/** True when the asset is a panorama whose media type is a video. */
export function isVideoPanoramaAsset(asset: Partial<TourAsset> | undefined | null): boolean {
  return !!asset && asset.kind === 'panorama' && typeof asset.mimeType === 'string' && asset.mimeType.startsWith('video/');
}

/** The loadable URL of an asset: `objectUrl`, else `dataUrl`. */
export function assetLoadableUrl(asset: Partial<TourAsset> | undefined): string | undefined {
  if (!asset) return undefined;
  if (typeof asset.objectUrl === 'string' && asset.objectUrl) return asset.objectUrl;
  if (typeof asset.dataUrl === 'string' && asset.dataUrl) return asset.dataUrl;
  return undefined;
}

/** The source a player uses for an asset's media: its `dataUrl` if present, else its `relativePath`. */
export function assetSource(asset: Partial<TourAsset> | undefined): string | undefined {
  if (!asset) return undefined;
  if (typeof asset.dataUrl === 'string' && asset.dataUrl) return asset.dataUrl;
  if (typeof asset.relativePath === 'string' && asset.relativePath) return asset.relativePath;
  return undefined;
}

/**
 * The loadable URL of a scene's small picture: the `thumbnailAssetId` asset when it exists, else the
 * panorama; nothing when that asset is a 360° video or has no loadable URL.
 */
export function sceneThumbnailUrl(document: Partial<Pick<TourDocument, 'assets'>> | undefined, scene: Partial<TourScene> | undefined): string | undefined {
  if (!scene) return undefined;
  const asset = assetById(document, scene.thumbnailAssetId) ?? assetById(document, scene.panoramaAssetId);
  if (!asset || isVideoPanoramaAsset(asset)) return undefined;
  return assetLoadableUrl(asset);
}

function addId(ids: Set<string>, value: unknown): void {
  if (typeof value === 'string' && value !== '') ids.add(value);
}

/** The set of asset ids the document uses. The welcome-page logo value `none` names no asset. */
export function referencedAssetIds(document: Partial<TourDocument> | undefined): Set<string> {
  const ids = new Set<string>();
  if (!document) return ids;
  const theme = recordOf(document.theme);
  const welcome = recordOf(document.welcomePage);
  const viewer = recordOf(document.viewer);
  addId(ids, theme.logoAssetId);
  if (welcome.logoAssetId !== 'none') addId(ids, welcome.logoAssetId);
  addId(ids, welcome.backgroundAssetId);
  addId(ids, viewer.backgroundAudioAssetId);
  const contact = recordOf(viewer.contact);
  if (Array.isArray(contact.galleryAssetIds)) contact.galleryAssetIds.forEach((id: unknown) => addId(ids, id));
  addId(ids, contact.brochureAssetId);
  const guided = recordOf(document.guidedTour);
  for (const stop of recordsOf<Record<string, unknown>>(guided.stops)) addId(ids, stop.narrationAssetId);
  for (const preset of recordsOf<Record<string, unknown>>(document.hotspotPresets)) {
    if (isRecord(preset.appearance)) addId(ids, preset.appearance.iconAssetId);
  }
  for (const scene of documentScenes(document)) {
    addId(ids, scene.thumbnailAssetId);
    addId(ids, scene.panoramaAssetId);
    for (const hotspot of sceneHotspots(scene)) {
      const h = hotspot as unknown as Record<string, unknown>;
      addId(ids, h.iconAssetId);
      if (h.type === 'info') {
        addId(ids, h.objectAssetId);
        addId(ids, h.imageAssetId);
      } else if (h.type !== 'navigation' && h.type !== 'text') {
        addId(ids, h.assetId);
        for (const entry of recordsOf<Record<string, unknown>>(h.gallery)) addId(ids, entry.assetId);
      }
    }
  }
  for (const floorplan of recordsOf<Record<string, unknown>>(document.floorplans)) addId(ids, floorplan.assetId);
  return ids;
}

export interface NavigationEdge {
  id: string;
  fromSceneId: string;
  toSceneId: string;
}

function navigationHotspots(scene: TourScene): NavigationHotspot[] {
  return sceneHotspots(scene).filter((h): h is NavigationHotspot => h.type === 'navigation');
}

/** The distinct links between scenes (`<from>-><to>`), in the order they are first met. */
export function navigationEdges(document: Partial<Pick<TourDocument, 'scenes'>> | undefined): NavigationEdge[] {
  const scenes = documentScenes(document);
  const sceneIds = new Set(scenes.map((scene) => scene.id));
  const edges: NavigationEdge[] = [];
  const seen = new Set<string>();
  for (const scene of scenes) {
    for (const hotspot of navigationHotspots(scene)) {
      const target = hotspot.targetSceneId;
      if (typeof target !== 'string' || !target || target === scene.id || !sceneIds.has(target)) continue;
      const id = `${scene.id}->${target}`;
      if (seen.has(id)) continue;
      seen.add(id);
      edges.push({ id, fromSceneId: scene.id, toSceneId: target });
    }
  }
  return edges;
}

/** Ids of the scenes that are neither the source nor the target of any edge, in document order. */
export function unlinkedScenes(document: Partial<Pick<TourDocument, 'scenes'>> | undefined, edges: readonly NavigationEdge[]): string[] {
  const linked = new Set<string>();
  for (const edge of edges) {
    linked.add(edge.fromSceneId);
    linked.add(edge.toSceneId);
  }
  return documentScenes(document)
    .map((scene) => scene.id)
    .filter((id) => !linked.has(id));
}

export interface OrderedScene {
  scene: TourScene;
  linkedFromPrevious: boolean;
}

/** The scenes of one area ordered along their links (a chain), then the rest in list order. */
export function orderScenesByNavigation(scenes: readonly TourScene[]): OrderedScene[] {
  const list = recordsOf<TourScene>(scenes);
  if (list.length <= 1) return list.map((scene) => ({ scene, linkedFromPrevious: false }));
  const indexById = new Map<string, number>();
  list.forEach((scene, index) => {
    if (!indexById.has(scene.id)) indexById.set(scene.id, index);
  });
  const next = new Array<number | undefined>(list.length);
  const hasPredecessor = new Array<boolean>(list.length).fill(false);
  list.forEach((scene, index) => {
    for (const hotspot of navigationHotspots(scene)) {
      const target = indexById.get(hotspot.targetSceneId);
      if (target !== undefined && target !== index) {
        next[index] = target;
        hasPredecessor[target] = true;
        break;
      }
    }
  });
  const placed = new Array<boolean>(list.length).fill(false);
  const ordered: OrderedScene[] = [];
  const first = hasPredecessor.indexOf(false);
  let current: number | undefined = first >= 0 ? first : 0;
  while (current !== undefined && !placed[current]) {
    placed[current] = true;
    ordered.push({ scene: list[current], linkedFromPrevious: ordered.length > 0 });
    current = next[current];
  }
  list.forEach((scene, index) => {
    if (!placed[index]) ordered.push({ scene, linkedFromPrevious: false });
  });
  return ordered;
}

/** The automatic pin number ("01", "02", …) or the pin's own trimmed `number`. */
export function floorplanPinNumber(marker: { number?: unknown }, index: number): string {
  const own = typeof marker.number === 'string' ? marker.number.trim() : '';
  return own || String(index + 1).padStart(2, '0');
}

/** Splits the editor's comma-separated tags line: each part trimmed, empty parts dropped. */
export function parseTags(line: string): string[] {
  return line
    .split(',')
    .map((part) => part.trim())
    .filter((part) => part !== '');
}

/** Joins tags for display. */
export function formatTags(tags: unknown): string {
  return Array.isArray(tags) ? tags.filter((t) => typeof t === 'string').join(', ') : '';
}

/**
 * The map bearing of a view on a floor plan: a visitor looking at yaw Y in the pin's scene looks, on the
 * picture, towards (heading + Y) degrees clockwise from the picture's up direction (0…360).
 */
export function floorplanViewBearing(marker: { heading?: unknown }, yaw: number): number {
  const heading = typeof marker.heading === 'number' && Number.isFinite(marker.heading) ? marker.heading : 0;
  const bearing = (heading + (Number.isFinite(yaw) ? yaw : 0)) % 360;
  return bearing < 0 ? bearing + 360 : bearing;
}

/** The pin colour of a floor plan: its `pinColor`, else the tour's accent colour. */
export function floorplanPinColor(floorplan: { pinColor?: unknown }, document: Partial<Pick<TourDocument, 'theme'>>): string {
  if (typeof floorplan.pinColor === 'string' && floorplan.pinColor) return floorplan.pinColor;
  const accent = isRecord(document.theme) ? document.theme.accentColor : undefined;
  return typeof accent === 'string' && accent ? accent : '#f59e0b';
}

/** An entered name, trimmed; empty becomes the fallback ("Untitled Scene", "Untitled Area", …). */
export function cleanName(text: unknown, fallback: string): string {
  return (typeof text === 'string' ? text.trim() : '') || fallback;
}
