// Edits of areas: add, rename and delete (its scenes either move to the first remaining area or go with it).

import type { TourDocument } from '../model.ts';
import { getProjectAreas, newEntityId, scenesInArea, UNTITLED_AREA_NAME } from '../model.ts';
import { plural } from '../words.ts';
import { activeAfterRemoval, withoutScenes } from './removal.ts';
import { edit } from './result.ts';
import type { Confirmation, EditResult } from './result.ts';

/** A new area named after the count; an empty list is written out with its implicit area first. */
export function addArea(document: TourDocument): EditResult {
  const areas = getProjectAreas(document);
  const area = { id: newEntityId('area'), name: `Area ${areas.length + 1}` };
  return edit({ ...document, areas: [...areas, area] }, `Added ${area.name}`);
}

export function renameArea(document: TourDocument, areaId: string, text: string): EditResult | null {
  const areas = getProjectAreas(document);
  if (!areas.some((a) => a.id === areaId)) return null;
  const name = text.trimStart() || UNTITLED_AREA_NAME;
  return edit({ ...document, areas: areas.map((a) => (a.id === areaId ? { ...a, name } : a)) }, 'Updated area');
}

/** An area can be deleted only while at least one other area remains. */
export function canDeleteArea(document: TourDocument, areaId: string): boolean {
  const areas = getProjectAreas(document);
  return areas.length >= 2 && areas.some((a) => a.id === areaId);
}

/** The first question, and the second one asked only when the area holds scenes. */
export function deleteAreaConfirmations(document: TourDocument, areaId: string): { area: Confirmation; scenes: Confirmation | null } | null {
  if (!canDeleteArea(document, areaId)) return null;
  const area = getProjectAreas(document).find((a) => a.id === areaId)!;
  const n = scenesInArea(document, areaId).length;
  const counted = `${n} ${plural(n, 'scene')}`;
  return {
    area: {
      title: 'Delete area?',
      message: n > 0 ? `Delete area "${area.name}"? It contains ${counted}.` : `Delete area "${area.name}"?`,
      confirmLabel: 'Delete area',
    },
    scenes:
      n > 0
        ? {
            title: 'Delete its scenes too?',
            message: `"${area.name}" contains ${counted}. Delete them permanently, or keep them (they'll move to the next area)?`,
            confirmLabel: 'Delete scenes',
          }
        : null,
  };
}

/** The label of the answer that keeps the scenes of a deleted area. */
export const KEEP_SCENES_LABEL = 'Keep scenes';

/**
 * Removes the area. Its scenes move to the first remaining area, or (`deleteScenes`) are removed with
 * the links and guided-tour stops that lead to them; then the active scene falls back to the first one.
 */
export function deleteArea(
  document: TourDocument,
  areaId: string,
  deleteScenes: boolean,
  activeSceneId: string | null,
): EditResult | null {
  if (!canDeleteArea(document, areaId)) return null;
  const areas = getProjectAreas(document);
  const area = areas.find((a) => a.id === areaId)!;
  const remaining = areas.filter((a) => a.id !== areaId);
  const affected = scenesInArea(document, areaId);
  if (deleteScenes && affected.length > 0) {
    const next = { ...withoutScenes(document, new Set(affected.map((s) => s.id))), areas: remaining };
    return edit(next, `Deleted area ${area.name} and its scenes`, { sceneId: activeAfterRemoval(next, activeSceneId), hotspotId: null });
  }
  const moved = new Set(affected.map((s) => s.id));
  const scenes = document.scenes.map((s) => (moved.has(s.id) ? { ...s, areaId: remaining[0].id } : s));
  return edit({ ...document, areas: remaining, scenes }, `Deleted area ${area.name}`);
}
