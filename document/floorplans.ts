// The live floor-plan map's rules, shared with the VR site map: which floor plans count as floors,
// where the visitor's scene is pinned, and how far its view cone turns.

import { assetById, assetSource, documentScenes } from './queries.ts';
import type { FloorplanMarker, TourDocument, TourFloorplan } from './types.ts';
import { isRecord } from './util.ts';

export interface MapFloor {
  floorplan: TourFloorplan;
  /** The plan picture's address. */
  source: string;
  /** The markers of existing scenes with a finite position, each with its index in the plan's full marker list. */
  pins: Array<{ marker: FloorplanMarker; index: number }>;
}

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/**
 * The floors of the live map, in document order: floor plans with a picture and at least one pin on
 * an existing scene. None when the author turned the map off.
 */
export function mapFloors(document: Partial<Pick<TourDocument, 'floorplans' | 'scenes' | 'assets' | 'viewer'>>): MapFloor[] {
  if (isRecord(document.viewer) && document.viewer.floorplanMinimap === false) return [];
  const sceneIds = new Set(documentScenes(document).map((scene) => scene.id));
  const floors: MapFloor[] = [];
  for (const floorplan of Array.isArray(document.floorplans) ? document.floorplans : []) {
    if (!isRecord(floorplan)) continue;
    const source = assetSource(assetById(document, floorplan.assetId));
    const markers = Array.isArray(floorplan.markers) ? floorplan.markers : [];
    const pins = markers
      .map((marker, index) => ({ marker, index }))
      .filter(({ marker }) => isRecord(marker) && sceneIds.has(marker.sceneId) && finite(marker.x) && finite(marker.y));
    if (source && pins.length > 0) floors.push({ floorplan, source, pins });
  }
  return floors;
}

/** The first floor with a pin for the scene, or −1. */
export function floorIndexOfScene(floors: readonly MapFloor[], sceneId: string): number {
  return floors.findIndex((floor) => floor.pins.some(({ marker }) => marker.sceneId === sceneId));
}

/** The view cone's angle on the plan: the pin's heading (0 when not a finite number) plus the view's yaw. */
export function radarAngle(heading: unknown, yaw: number): number {
  return (finite(heading) ? heading : 0) + (Number.isFinite(yaw) ? yaw : 0);
}

/** The cone is redrawn only when it turned by 0.3° or more since it was last drawn. */
export function radarNeedsTurn(lastAngle: number | null, angle: number): boolean {
  return lastAngle === null || Math.abs(angle - lastAngle) >= 0.3;
}

/** What enlarging the corner map does: a dialog (the default, also for any unknown value), a side panel, or nothing. */
export function mapLayoutOf(viewer: unknown): 'dialog' | 'side' | 'corner' {
  const layout = isRecord(viewer) ? viewer.mapLayout : undefined;
  return layout === 'side' || layout === 'corner' ? layout : 'dialog';
}

/** The floor one step before or after, wrapping round at both ends. */
export function stepFloor(index: number, count: number, step: -1 | 1): number {
  if (count <= 0) return 0;
  return (((index + step) % count) + count) % count;
}

/** The floor a map shows after the visitor opened a scene: the scene's floor, else the one it showed. */
export function floorFollowingScene(floors: readonly MapFloor[], shownIndex: number, sceneId: string): number {
  const index = floorIndexOfScene(floors, sceneId);
  return index >= 0 ? index : shownIndex;
}

/** A floor's tab: the plan's name, else "Floor " and its position from 1. */
export function floorTabLabel(floorplan: Partial<Pick<TourFloorplan, 'name'>>, index: number): string {
  const name = typeof floorplan.name === 'string' ? floorplan.name.trim() : '';
  return name || `Floor ${index + 1}`;
}

/** A pin's place on the picture as a fraction 0…1 (a finite number; anything else counts as the middle). */
export function pinFraction(value: unknown): number {
  return finite(value) ? Math.min(1, Math.max(0, value)) : 0.5;
}

/** The compass's turn in degrees, or null when the plan has no finite `north` (no compass). */
export function compassTurn(floorplan: Partial<Pick<TourFloorplan, 'north'>>): number | null {
  return finite(floorplan.north) ? floorplan.north : null;
}

/** The plan's pin style: `dot` unless it names one of the others. */
export function pinStyleOf(floorplan: Partial<Pick<TourFloorplan, 'pinStyle'>>): 'dot' | 'number' | 'thumbnail' {
  return floorplan.pinStyle === 'number' || floorplan.pinStyle === 'thumbnail' ? floorplan.pinStyle : 'dot';
}
