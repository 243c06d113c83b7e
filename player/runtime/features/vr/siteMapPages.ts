// The VR site map's pages without a page or three.js: floors first (one page each), then areas (their
// scenes in navigation order, split into pages of three rows), the columns, and the page a scene is on.

import {
  documentScenes,
  getProjectAreas,
  getSceneAreaId,
  mapFloors,
  orderScenesByNavigation,
  type MapFloor,
  type TourDocument,
  type TourScene,
} from '../../../../document/index.ts';

export interface SiteMapGroup {
  label: string;
  count: number;
  floor: MapFloor | null;
}

export type SiteMapPage =
  | { kind: 'floor'; group: number; floor: MapFloor }
  | { kind: 'area'; group: number; scenes: TourScene[]; part: number; parts: number }
  | { kind: 'empty'; group: -1 };

export interface SiteMapPages {
  groups: SiteMapGroup[];
  pages: SiteMapPage[];
  columns: number;
}

export const SITE_MAP_ROWS = 3;

export function siteMapPages(project: Partial<TourDocument>): SiteMapPages {
  const floors = mapFloors(project);
  const groups: SiteMapGroup[] = floors.map((floor, index) => ({
    label: floor.floorplan.name?.trim() || `Floor ${index + 1}`,
    count: floor.pins.length,
    floor,
  }));
  const pages: SiteMapPage[] = floors.map((floor, index) => ({ kind: 'floor', group: index, floor }));
  const scenes = documentScenes(project);
  const areas = getProjectAreas(project)
    .map((area) => ({
      label: area.name?.trim() || 'Area',
      scenes: orderScenesByNavigation(scenes.filter((scene) => getSceneAreaId(project, scene) === area.id)).map((entry) => entry.scene),
    }))
    .filter((area) => area.scenes.length > 0);
  const columns = Math.min(4, Math.max(2, ...areas.map((area) => area.scenes.length), 1));
  const perPage = columns * SITE_MAP_ROWS;
  for (const area of areas) {
    const group = groups.length;
    groups.push({ label: area.label, count: area.scenes.length, floor: null });
    const parts = Math.ceil(area.scenes.length / perPage);
    for (let part = 0; part < parts; part += 1) {
      pages.push({ kind: 'area', group, scenes: area.scenes.slice(part * perPage, (part + 1) * perPage), part, parts });
    }
  }
  if (pages.length === 0) pages.push({ kind: 'empty', group: -1 });
  return { groups, pages, columns };
}

/** The page of the floor pinning the scene, else the first page holding it, else 0. */
export function siteMapPageOfScene(map: SiteMapPages, sceneId: string): number {
  const onFloor = map.pages.findIndex((page) => page.kind === 'floor' && page.floor.pins.some(({ marker }) => marker.sceneId === sceneId));
  if (onFloor >= 0) return onFloor;
  const inArea = map.pages.findIndex((page) => page.kind === 'area' && page.scenes.some((scene) => scene.id === sceneId));
  return Math.max(0, inArea);
}

/** The first page of a group. */
export function firstPageOfGroup(map: SiteMapPages, group: number): number {
  return Math.max(0, map.pages.findIndex((page) => page.group === group));
}
