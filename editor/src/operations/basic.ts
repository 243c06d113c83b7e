// The editing operations the workspace offers so far: each takes the current document and returns the
// next one (the caller commits it with the message).

import type { TourDocument, ViewState } from '../model.ts';
import { getProjectAreas, newEntityId, UNTITLED_SCENE_NAME, UNTITLED_TOUR_NAME } from '../model.ts';

export function renameProject(document: TourDocument, text: string): TourDocument {
  return { ...document, name: text.trimStart() || UNTITLED_TOUR_NAME };
}

export function renameScene(document: TourDocument, sceneId: string, text: string): TourDocument {
  return { ...document, scenes: document.scenes.map((s) => (s.id === sceneId ? { ...s, name: text.trimStart() || UNTITLED_SCENE_NAME } : s)) };
}

export function setSceneArea(document: TourDocument, sceneId: string, areaId: string): TourDocument {
  return { ...document, scenes: document.scenes.map((s) => (s.id === sceneId ? { ...s, areaId } : s)) };
}

export function setStartScene(document: TourDocument, sceneId: string): TourDocument {
  const { startSceneId: _old, ...rest } = document.settings ?? {};
  return { ...document, settings: sceneId ? { ...rest, startSceneId: sceneId } : rest };
}

export function setStartingView(document: TourDocument, sceneId: string, camera: ViewState): TourDocument {
  const initialView = { yaw: Math.round(camera.yaw), pitch: Math.round(camera.pitch), fov: Math.round(camera.fov) };
  return { ...document, scenes: document.scenes.map((s) => (s.id === sceneId ? { ...s, initialView } : s)) };
}

/** A scene with a generated panorama (painted at export), appended to the area (else the first area). */
export function addGeneratedScene(document: TourDocument, areaId?: string): { document: TourDocument; sceneId: string; name: string } {
  const n = document.scenes.length + 1;
  const areas = getProjectAreas(document);
  const area = areaId && areas.some((a) => a.id === areaId) ? areaId : areas[0].id;
  const assetId = newEntityId('asset-panorama');
  const sceneId = newEntityId('scene');
  const name = `Scene ${n}`;
  const next: TourDocument = {
    ...document,
    areas: document.areas && document.areas.length > 0 ? document.areas : areas,
    assets: [...document.assets, { id: assetId, name: `Generated Panorama ${n}`, kind: 'panorama', relativePath: `images/generated-panorama-${n}.jpg` }],
    scenes: [...document.scenes, { id: sceneId, name, areaId: area, panoramaAssetId: assetId, initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots: [] }],
  };
  if (!document.settings?.startSceneId) next.settings = { ...document.settings, startSceneId: sceneId };
  return { document: next, sceneId, name };
}
