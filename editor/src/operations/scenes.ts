// Edits of scenes: add, duplicate, rename, details, move, starting view, panorama and delete, each with its message.

import type { TourDocument, TourScene, ViewState } from '../model.ts';
import { getProjectAreas, getSceneAreaId, newEntityId, UNTITLED_SCENE_NAME } from '../model.ts';
import { DEFAULT_COMMIT_MESSAGE } from './history.ts';
import { quizWithHotspotIds } from './quizHotspots.ts';
import { activeAfterRemoval, withoutScenes } from './removal.ts';
import { edit } from './result.ts';
import type { Confirmation, EditResult } from './result.ts';

function updateScene(document: TourDocument, sceneId: string, change: (scene: TourScene) => TourScene): TourDocument | null {
  if (!document.scenes.some((s) => s.id === sceneId)) return null;
  return { ...document, scenes: document.scenes.map((s) => (s.id === sceneId ? change(s) : s)) };
}

/** The areas list as stored: an empty one is written out with the implicit area first. */
function storedAreas(document: TourDocument) {
  return document.areas && document.areas.length > 0 ? document.areas : getProjectAreas(document);
}

/** The chosen area when it exists, else the first area. */
function areaOrFirst(document: TourDocument, areaId: string | undefined): string {
  const areas = getProjectAreas(document);
  return areaId && areas.some((a) => a.id === areaId) ? areaId : areas[0].id;
}

/** A scene with a generated panorama (painted at export) in the area (else the first); it becomes active. */
export function addGeneratedScene(document: TourDocument, areaId?: string): EditResult {
  const n = document.scenes.length + 1;
  const assetId = newEntityId('asset-panorama');
  const scene: TourScene = {
    id: newEntityId('scene'),
    name: `Scene ${n}`,
    areaId: areaOrFirst(document, areaId),
    panoramaAssetId: assetId,
    initialView: { yaw: 0, pitch: 0, fov: 75 },
    hotspots: [],
  };
  const next: TourDocument = {
    ...document,
    areas: storedAreas(document),
    assets: [...document.assets, { id: assetId, name: `Generated Panorama ${n}`, kind: 'panorama', relativePath: `images/generated-panorama-${n}.jpg` }],
    scenes: [...document.scenes, scene],
  };
  if (!document.settings?.startSceneId) next.settings = { ...document.settings, startSceneId: scene.id };
  return edit(next, `Added ${scene.name}`, { sceneId: scene.id, hotspotId: null });
}

/**
 * Renames the scene. Labels the studio filled in with its name follow: a navigation point leading to it
 * and a floor-plan pin of it whose label is still the old name get the new one; a label the author typed
 * (anything else) stays.
 */
export function renameScene(document: TourDocument, sceneId: string, text: string): EditResult | null {
  const scene = document.scenes.find((s) => s.id === sceneId);
  if (!scene) return null;
  const name = text.trimStart() || UNTITLED_SCENE_NAME;
  const filledIn = (label: string) => label === scene.name;
  const scenes = document.scenes.map((s) => {
    const hotspots = s.hotspots.map((h) => (h.type === 'navigation' && h.targetSceneId === sceneId && filledIn(h.label) ? { ...h, label: name } : h));
    const changed = hotspots.some((h, i) => h !== s.hotspots[i]);
    const renamed = s.id === sceneId ? { ...s, name } : s;
    return changed ? { ...renamed, hotspots } : renamed;
  });
  const floorplans = document.floorplans.map((plan) =>
    plan.markers.some((m) => m.sceneId === sceneId && filledIn(m.label))
      ? { ...plan, markers: plan.markers.map((m) => (m.sceneId === sceneId && filledIn(m.label) ? { ...m, label: name } : m)) }
      : plan,
  );
  return edit({ ...document, scenes, floorplans }, DEFAULT_COMMIT_MESSAGE);
}

export type SceneDetails = Partial<Pick<TourScene, 'areaId' | 'category' | 'tags' | 'description' | 'thumbnailAssetId'>>;

/** Merges the details; a detail given as undefined (the thumbnail choice "Use panorama") is removed. */
export function updateSceneDetails(document: TourDocument, sceneId: string, details: SceneDetails): EditResult | null {
  const next = updateScene(document, sceneId, (s) => {
    const merged: Record<string, unknown> = { ...s, ...details };
    for (const [field, value] of Object.entries(details)) if (value === undefined) delete merged[field];
    return merged as unknown as TourScene;
  });
  return next && edit(next, 'Updated scene properties');
}

/** The camera's direction, rounded, becomes where visitors start looking in the scene. */
export function setStartingView(document: TourDocument, sceneId: string, camera: ViewState): EditResult | null {
  const initialView = { yaw: Math.round(camera.yaw), pitch: Math.round(camera.pitch), fov: Math.round(camera.fov) };
  const scene = document.scenes.find((s) => s.id === sceneId);
  const next = updateScene(document, sceneId, (s) => ({ ...s, initialView }));
  return next && scene ? edit(next, `Saved the starting view for ${scene.name}`) : null;
}

export function deleteSceneConfirmation(document: TourDocument, sceneId: string): Confirmation | null {
  const scene = document.scenes.find((s) => s.id === sceneId);
  if (!scene) return null;
  return {
    title: 'Delete scene?',
    message: `Delete scene "${scene.name}"? Navigation links to it will also be removed.`,
    confirmLabel: 'Delete',
  };
}

/** Removes the scene and the links and stops that lead to it; a deleted active scene hands over to the first one. */
export function deleteScene(document: TourDocument, sceneId: string, activeSceneId: string | null): EditResult | null {
  const scene = document.scenes.find((s) => s.id === sceneId);
  if (!scene) return null;
  const next = withoutScenes(document, new Set([sceneId]));
  const select = activeSceneId === sceneId ? { sceneId: activeAfterRemoval(next, null), hotspotId: null } : undefined;
  return edit(next, `Deleted ${scene.name}`, select);
}

/** A copy of the scene with new ids for it and its hotspots; the copy becomes active. */
export function duplicateScene(document: TourDocument, sceneId: string): EditResult | null {
  const scene = document.scenes.find((s) => s.id === sceneId);
  if (!scene) return null;
  const hotspotIds = new Map(scene.hotspots.map((h) => [h.id, newEntityId('hotspot')]));
  const copy: TourScene = {
    ...structuredClone(scene),
    id: newEntityId('scene'),
    name: `${scene.name} Copy`,
    hotspots: scene.hotspots.map((h) => ({ ...structuredClone(h), id: hotspotIds.get(h.id)! })),
  };
  if (scene.quiz) copy.quiz = quizWithHotspotIds(copy.quiz!, hotspotIds);
  return edit({ ...document, scenes: [...document.scenes, copy] }, `Duplicated ${scene.name}`, { sceneId: copy.id, hotspotId: null });
}

/**
 * Moves a scene into an area: before scene `beforeId` when that is given and found, else right after
 * the area's last scene, else at the very end. Nothing (null) when order and area stay the same.
 */
export function moveScene(document: TourDocument, sceneId: string, areaId: string, beforeId?: string | null): EditResult | null {
  const scene = document.scenes.find((s) => s.id === sceneId);
  if (!scene || !getProjectAreas(document).some((a) => a.id === areaId)) return null;
  const rest = document.scenes.filter((s) => s.id !== sceneId);
  let at = beforeId ? rest.findIndex((s) => s.id === beforeId) : -1;
  if (at < 0) {
    const lastInArea = rest.map((s) => getSceneAreaId(document, s)).lastIndexOf(areaId);
    at = lastInArea >= 0 ? lastInArea + 1 : rest.length;
  }
  const moved = { ...scene, areaId };
  const scenes = [...rest.slice(0, at), moved, ...rest.slice(at)];
  const unchanged = getSceneAreaId(document, scene) === areaId && scenes.every((s, i) => s.id === document.scenes[i].id);
  if (unchanged) return null;
  return edit({ ...document, areas: storedAreas(document), scenes }, `Moved ${scene.name}`);
}

/** A panorama asset of the library becomes the scene's picture. */
export function usePanoramaInScene(document: TourDocument, sceneId: string, assetId: string): EditResult | null {
  const asset = document.assets.find((a) => a.id === assetId);
  const scene = document.scenes.find((s) => s.id === sceneId);
  if (!asset || asset.kind !== 'panorama' || !scene) return null;
  const next = updateScene(document, sceneId, (s) => ({ ...s, panoramaAssetId: asset.id }));
  return next && edit(next, `Assigned ${asset.name} to ${scene.name}`);
}

/** The text the explorer's search looks in: name, category, description, tags and area name, lower case. */
export function sceneSearchText(document: TourDocument, scene: TourScene): string {
  const area = getProjectAreas(document).find((a) => a.id === getSceneAreaId(document, scene));
  return [scene.name, scene.category, scene.description, (scene.tags ?? []).join(' '), area?.name].filter(Boolean).join(' ').toLowerCase();
}

export const sceneMatches = (document: TourDocument, scene: TourScene, query: string): boolean =>
  sceneSearchText(document, scene).includes(query.trim().toLowerCase());
