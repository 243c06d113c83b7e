// Navigation links edited from the map's scene inspector: a connection from scene S to scene T is every
// navigation hotspot of S that leads to T.

import type { Hotspot, TourDocument } from '../model.ts';
import { createConnectionHotspot, newEntityId } from '../model.ts';
import { withHotspots } from './quizHotspots.ts';
import { edit } from './result.ts';
import type { EditResult } from './result.ts';

const leadsTo = (hotspot: Hotspot, targetId: string) => hotspot.type === 'navigation' && hotspot.targetSceneId === targetId;

/** The scenes S may get a connection to: every other scene it does not link to yet. */
export function connectionTargets(document: TourDocument, sourceId: string) {
  const source = document.scenes.find((s) => s.id === sourceId);
  if (!source) return [];
  return document.scenes.filter((t) => t.id !== sourceId && !source.hotspots.some((h) => leadsTo(h, t.id)));
}

export function addConnection(document: TourDocument, sourceId: string, targetId: string): EditResult | null {
  const source = document.scenes.find((s) => s.id === sourceId);
  const target = document.scenes.find((s) => s.id === targetId);
  if (!source || !target || sourceId === targetId) return null;
  const hotspot = createConnectionHotspot(source, target, newEntityId('hotspot'));
  const scenes = document.scenes.map((s) => (s.id === sourceId ? { ...s, hotspots: [...s.hotspots, hotspot] } : s));
  return edit({ ...document, scenes }, `Added navigation to ${target.name}`);
}

function changeLinks(document: TourDocument, sourceId: string, targetId: string, change: (hotspots: Hotspot[]) => Hotspot[]): TourDocument | null {
  const source = document.scenes.find((s) => s.id === sourceId);
  if (!source || !source.hotspots.some((h) => leadsTo(h, targetId))) return null;
  return { ...document, scenes: document.scenes.map((s) => (s.id === sourceId ? withHotspots(s, change(s.hotspots)) : s)) };
}

export function removeConnection(document: TourDocument, sourceId: string, targetId: string): EditResult | null {
  const next = changeLinks(document, sourceId, targetId, (hotspots) => hotspots.filter((h) => !leadsTo(h, targetId)));
  return next && edit(next, 'Removed navigation link');
}

/** Every link of S to T gets the label: the text without leading white space, else "Untitled". */
export function renameConnection(document: TourDocument, sourceId: string, targetId: string, text: string): EditResult | null {
  const label = text.trimStart() || 'Untitled';
  const next = changeLinks(document, sourceId, targetId, (hotspots) => hotspots.map((h) => (leadsTo(h, targetId) ? { ...h, label } : h)));
  return next && edit(next, 'Renamed navigation link');
}
