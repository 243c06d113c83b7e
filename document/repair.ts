// Repair on load: fills in what older or hand-made documents lack, so that every other part of the
// system can rely on the tour-wide records being present. Never changes its input; everything it does
// not mention (unknown fields included) is kept as it is.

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

/** The repaired copy of a document. */
export function normalizeTourDocument(document: TourDocument): TourDocument {
  const source = (isRecord(document) ? document : {}) as Writable;
  const areas = getProjectAreas(source as Partial<TourDocument>);
  const firstAreaId = areas[0].id;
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
    assets: recordsOf(source.assets),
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
  return repaired as unknown as TourDocument;
}
