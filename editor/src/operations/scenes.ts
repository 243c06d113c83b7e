// Edits of scenes: add, rename, details, starting view and delete, each with its message.

import type { TourDocument, TourScene, ViewState } from '../model.ts';
import { getProjectAreas, newEntityId, UNTITLED_SCENE_NAME } from '../model.ts';
import { DEFAULT_COMMIT_MESSAGE } from './history.ts';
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

export function renameScene(document: TourDocument, sceneId: string, text: string): EditResult | null {
  const next = updateScene(document, sceneId, (s) => ({ ...s, name: text.trimStart() || UNTITLED_SCENE_NAME }));
  return next && edit(next, DEFAULT_COMMIT_MESSAGE);
}

export type SceneDetails = Partial<Pick<TourScene, 'areaId' | 'category' | 'tags' | 'description' | 'thumbnailAssetId'>>;

export function updateSceneDetails(document: TourDocument, sceneId: string, details: SceneDetails): EditResult | null {
  const next = updateScene(document, sceneId, (s) => ({ ...s, ...details }));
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
