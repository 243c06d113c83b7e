// Repair on load: fills in what older or hand-made documents lack, so that every other part of the
// system can rely on the tour-wide records being present, and leaves out what must not be used (entries
// of `assets` that are not records, or whose path could reach a file outside the project folder).
// Never changes its input; everything it does not mention (unknown fields included) is kept as it is.

import { clampIconSize, clampTextSize, WALL_TEXT_COLOR } from './hotspots.ts';
import { getProjectAreas } from './queries.ts';
import {
  defaultAiBot,
  defaultSiteMap,
  defaultTourTheme,
  defaultTraining,
  defaultVrHud,
  defaultWelcomePage,
  mergeGuidedTourDefaults,
  mergeViewerDefaults,
} from './settings.ts';
import { isUnsafeAssetPath } from './paths.ts';
import type { Hotspot, TourDocument, TourScene } from './types.ts';
import { isFiniteNumber, isRecord, recordsOf } from './util.ts';

type Writable = Record<string, unknown>;

const WALL_TEXT_FALLBACK = 'Wall text';

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

function numberOrUndefined(value: unknown): number | undefined {
  if (isFiniteNumber(value)) return value;
  if (typeof value === 'string' && value.trim() !== '' && Number.isFinite(Number(value))) return Number(value);
  return undefined;
}

function repairHotspot(stored: Writable): Hotspot {
  const hotspot: Writable = { ...stored };
  // A hotspot needs a direction to be drawn at all; a missing or broken one reads as straight ahead.
  const position = isRecord(stored.position) ? stored.position : {};
  if (!isFiniteNumber(position.yaw) || !isFiniteNumber(position.pitch)) {
    hotspot.position = {
      ...position,
      yaw: numberOrUndefined(position.yaw) ?? 0,
      pitch: numberOrUndefined(position.pitch) ?? 0,
    };
  }
  if ('iconSize' in stored) {
    const size = numberOrUndefined(stored.iconSize);
    if (size === undefined) delete hotspot.iconSize;
    else hotspot.iconSize = clampIconSize(size);
  }
  if (stored.type === 'text') {
    if (stored.labelMode === undefined) hotspot.labelMode = 'hidden';
    const label = nonEmptyText(stored.label);
    const text = nonEmptyText(stored.text);
    hotspot.label = label ?? text ?? WALL_TEXT_FALLBACK;
    hotspot.text = text ?? label ?? WALL_TEXT_FALLBACK;
    const size = numberOrUndefined(stored.textSize);
    hotspot.textSize = size === undefined ? clampTextSize(undefined) : clampTextSize(size);
    hotspot.textColor = nonEmptyText(stored.textColor) ?? nonEmptyText(stored.iconColor) ?? WALL_TEXT_COLOR;
    hotspot.textAlign = nonEmptyText(stored.textAlign) ?? 'center';
  }
  return hotspot as unknown as Hotspot;
}

/** An asset left out by repair, as the author knows it. */
interface LeftOutAsset {
  name: string;
  path: string;
}

const LISTED_LEFT_OUT_ASSETS = 5;

/** The author's message about assets whose paths could not be used. */
function leftOutAssetsMessage(assets: LeftOutAsset[]): string {
  if (assets.length === 1) {
    const [asset] = assets;
    return `Could not use asset "${asset.name}": its path "${asset.path}" is not a safe path inside the project folder, so it was left out.`;
  }
  const listed = assets.slice(0, LISTED_LEFT_OUT_ASSETS).map((asset) => `"${asset.name}" (${asset.path})`);
  const more = assets.length - listed.length;
  if (more > 0) listed.push(`and ${more} more`);
  return `Could not use ${assets.length} assets whose paths are not safe paths inside the project folder, so they were left out: ${listed.join(', ')}.`;
}

function displayName(asset: Writable): string {
  return nonEmptyText(asset.name) ?? nonEmptyText(asset.id) ?? 'Untitled Asset';
}

function displayPath(value: unknown): string {
  return typeof value === 'string' ? value : String(JSON.stringify(value));
}

/**
 * The asset records that may be used: a record whose `relativePath` breaks the relative-path rule is
 * left out (and reported), a usable path is kept trimmed.
 */
function screenAssets(stored: unknown): { assets: Writable[]; leftOut: LeftOutAsset[] } {
  const assets: Writable[] = [];
  const leftOut: LeftOutAsset[] = [];
  for (const asset of recordsOf<Writable>(stored)) {
    if (isUnsafeAssetPath(asset.relativePath)) {
      leftOut.push({ name: displayName(asset), path: displayPath(asset.relativePath) });
      continue;
    }
    const path = typeof asset.relativePath === 'string' ? asset.relativePath.trim() : asset.relativePath;
    assets.push(path === asset.relativePath ? asset : { ...asset, relativePath: path });
  }
  return { assets, leftOut };
}

export interface RepairReport {
  document: TourDocument;
  /** What repair had to leave out, in sentences for the author; empty when nothing was. */
  problems: string[];
}

/** The repaired copy of a document. */
export function normalizeTourDocument(document: TourDocument): TourDocument {
  return repairTourDocument(document).document;
}

/** The repaired copy of a document and what the author must be told about it. */
export function repairTourDocument(document: TourDocument): RepairReport {
  const source = (isRecord(document) ? document : {}) as Writable;
  const areas = getProjectAreas(source as Partial<TourDocument>);
  const firstAreaId = areas[0].id;
  const { assets, leftOut } = screenAssets(source.assets);
  const scenes = recordsOf<Writable>(source.scenes).map((stored) => {
    const scene: Writable = { ...stored };
    if (stored.areaId === undefined || stored.areaId === null || stored.areaId === '') scene.areaId = firstAreaId;
    scene.hotspots = recordsOf<Writable>(stored.hotspots).map(repairHotspot);
    return scene as unknown as TourScene;
  });
  const repaired: Writable = {
    ...source,
    areas,
    scenes,
    assets,
    floorplans: recordsOf(source.floorplans),
    theme: isRecord(source.theme) ? source.theme : defaultTourTheme(),
    welcomePage: isRecord(source.welcomePage) ? source.welcomePage : defaultWelcomePage(),
    siteMap: isRecord(source.siteMap) ? source.siteMap : defaultSiteMap(),
    training: isRecord(source.training) ? source.training : defaultTraining(),
    aiBot: isRecord(source.aiBot) ? source.aiBot : defaultAiBot(),
    vrHud: isRecord(source.vrHud) ? source.vrHud : defaultVrHud(),
    viewer: mergeViewerDefaults(source.viewer),
    guidedTour: mergeGuidedTourDefaults(source.guidedTour),
    settings: isRecord(source.settings) ? source.settings : {},
  };
  return {
    document: repaired as unknown as TourDocument,
    problems: leftOut.length > 0 ? [leftOutAssetsMessage(leftOut)] : [],
  };
}
