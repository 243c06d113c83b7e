// Edits of floor plans and their pins on the Maps page: pins are added, dragged, updated and deleted;
// maps are renamed, set up (type, pin style, pin colour, compass) and deleted (their picture stays in
// the asset library).

import type { FloorplanMarker, TourDocument, TourFloorplan } from '../model.ts';
import { newEntityId } from '../model.ts';
import { plural } from '../words.ts';
import { edit } from './result.ts';
import type { Confirmation, EditResult } from './result.ts';

/** A pin position: a fraction of the picture, clamped to 0…1 and rounded to 1/10000. */
export function pinFraction(value: number): number {
  if (!Number.isFinite(value)) return 0;
  return Math.round(Math.min(1, Math.max(0, value)) * 10000) / 10000;
}

/** Degrees rounded and brought into 0…359. */
export function wholeDegrees(value: number): number {
  const n = Math.round(Number.isFinite(value) ? value : 0) % 360;
  return n < 0 ? n + 360 : n;
}

function changeFloorplan(document: TourDocument, floorplanId: string, change: (plan: TourFloorplan) => TourFloorplan | null): TourDocument | null {
  const plan = document.floorplans.find((f) => f.id === floorplanId);
  const next = plan && change(plan);
  if (!next) return null;
  return { ...document, floorplans: document.floorplans.map((f) => (f.id === floorplanId ? next : f)) };
}

function changePin(document: TourDocument, floorplanId: string, pinId: string, change: (pin: FloorplanMarker) => FloorplanMarker): TourDocument | null {
  return changeFloorplan(document, floorplanId, (plan) =>
    plan.markers.some((m) => m.id === pinId) ? { ...plan, markers: plan.markers.map((m) => (m.id === pinId ? change(m) : m)) } : null,
  );
}

const pinOf = (document: TourDocument, floorplanId: string, pinId: string) =>
  document.floorplans.find((f) => f.id === floorplanId)?.markers.find((m) => m.id === pinId);

/** A pin for the scene where the map picture was clicked. */
export function addPin(document: TourDocument, floorplanId: string, sceneId: string, x: number, y: number): EditResult | null {
  const scene = document.scenes.find((s) => s.id === sceneId);
  if (!scene || isPlaced(document, floorplanId, sceneId)) return null;
  const pin: FloorplanMarker = { id: newEntityId('floorplan-marker'), label: scene.name, sceneId, x: pinFraction(x), y: pinFraction(y) };
  const next = changeFloorplan(document, floorplanId, (plan) => ({ ...plan, markers: [...plan.markers, pin] }));
  return next && edit(next, `Added ${scene.name} to floorplan`);
}

export function movePin(document: TourDocument, floorplanId: string, pinId: string, x: number, y: number): EditResult | null {
  const next = changePin(document, floorplanId, pinId, (pin) => ({ ...pin, x: pinFraction(x), y: pinFraction(y) }));
  return next && edit(next, 'Moved floorplan pin');
}

export interface PinChanges {
  label?: string;
  sceneId?: string;
  number?: string;
  heading?: number;
}

/** Label trimmed (blank: "Untitled pin"); number trimmed and cut to 4 characters (blank removes it); heading into 0…359. */
export function updatePin(document: TourDocument, floorplanId: string, pinId: string, changes: PinChanges): EditResult | null {
  const next = changePin(document, floorplanId, pinId, (pin) => {
    const out: FloorplanMarker = { ...pin };
    if (changes.label !== undefined) out.label = changes.label.trim() || 'Untitled pin';
    if (changes.sceneId !== undefined && document.scenes.some((s) => s.id === changes.sceneId)) out.sceneId = changes.sceneId;
    if (changes.number !== undefined) {
      const number = [...changes.number.trim()].slice(0, 4).join('');
      if (number) out.number = number;
      else delete out.number;
    }
    if (changes.heading !== undefined) out.heading = wholeDegrees(changes.heading);
    return out;
  });
  return next && edit(next, 'Updated floorplan pin');
}

export function deletePinConfirmation(document: TourDocument, floorplanId: string, pinId: string): Confirmation | null {
  const pin = pinOf(document, floorplanId, pinId);
  return pin ? { title: 'Delete floorplan pin?', message: `Delete floorplan pin "${pin.label}"?`, confirmLabel: 'Delete' } : null;
}

export function deletePin(document: TourDocument, floorplanId: string, pinId: string): EditResult | null {
  const pin = pinOf(document, floorplanId, pinId);
  if (!pin) return null;
  const next = changeFloorplan(document, floorplanId, (plan) => ({ ...plan, markers: plan.markers.filter((m) => m.id !== pinId) }));
  return next && edit(next, `Deleted floorplan pin ${pin.label}`);
}

/** A trimmed name; a blank one keeps the old name. */
export function renameFloorplan(document: TourDocument, floorplanId: string, text: string): EditResult | null {
  const next = changeFloorplan(document, floorplanId, (plan) => ({ ...plan, name: text.trim() || plan.name }));
  return next && edit(next, 'Updated map name');
}

export interface FloorplanSettings {
  kind?: TourFloorplan['kind'];
  pinStyle?: TourFloorplan['pinStyle'];
  pinColor?: string;
  /** Switching the compass on points north up (0); off removes `north`. */
  compass?: boolean;
  /** null removes the compass; a number is rounded into 0…359. */
  north?: number | null;
}

export function setFloorplanSettings(document: TourDocument, floorplanId: string, changes: FloorplanSettings): EditResult | null {
  const next = changeFloorplan(document, floorplanId, (plan) => {
    const { compass, north, ...fields } = changes;
    const out: TourFloorplan = { ...plan, ...fields };
    if (!out.pinColor) delete out.pinColor;
    if (compass === true) out.north = 0;
    if (compass === false || north === null) delete out.north;
    if (typeof north === 'number') out.north = wholeDegrees(north);
    return out;
  });
  return next && edit(next, 'Updated map settings');
}

export function deleteFloorplanConfirmation(document: TourDocument, floorplanId: string): Confirmation | null {
  const plan = document.floorplans.find((f) => f.id === floorplanId);
  if (!plan) return null;
  const n = plan.markers.length;
  return {
    title: 'Delete floorplan?',
    message: `Delete floorplan "${plan.name}" and its ${n} ${plural(n, 'pin')}? The underlying image asset is kept in the asset library.`,
    confirmLabel: 'Delete',
  };
}

/** Removes the map (its picture asset stays); the next map, else the previous, becomes selected. */
export function deleteFloorplan(document: TourDocument, floorplanId: string): EditResult | null {
  const index = document.floorplans.findIndex((f) => f.id === floorplanId);
  if (index < 0) return null;
  const floorplans = document.floorplans.filter((f) => f.id !== floorplanId);
  const selected = floorplans[Math.min(index, floorplans.length - 1)]?.id ?? null;
  return edit({ ...document, floorplans }, `Deleted map ${document.floorplans[index].name}`, { floorplanId: selected });
}

/** Degrees clockwise from the picture's up direction of the pointer seen from a centre (screen y grows down). */
export function bearingOnPicture(dx: number, dy: number): number {
  const degrees = (Math.atan2(dx, -dy) * 180) / Math.PI;
  return degrees < 0 ? degrees + 360 : degrees;
}

/** A pin's heading while its view cone is turned: the pointer's bearing minus the pin scene's starting yaw. */
export function coneHeading(dx: number, dy: number, sceneYaw: number): number {
  return wholeDegrees(bearingOnPicture(dx, dy) - (Number.isFinite(sceneYaw) ? sceneYaw : 0));
}

/** Scenes that have no pin on this map yet, in document order: the chooser's quick picks. */
/** Whether the scene has a pin on the map already (a scene is pinned once per map). */
export const isPlaced = (document: TourDocument, floorplanId: string, sceneId: string): boolean =>
  Boolean(document.floorplans.find((f) => f.id === floorplanId)?.markers.some((m) => m.sceneId === sceneId));

export function unplacedScenes(document: TourDocument, floorplanId: string) {
  const plan = document.floorplans.find((f) => f.id === floorplanId);
  const placed = new Set(plan?.markers.map((m) => m.sceneId));
  return document.scenes.filter((s) => !placed.has(s.id));
}
