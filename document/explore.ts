// Walking the tour scene by scene: the order of the previous/next buttons, and how much of the tour a
// visitor has seen (kept in the visitor's browser per tour).

import { safeLinkUrl } from './links.ts';
import { documentScenes, getProjectAreas, scenesInArea } from './queries.ts';
import type { TourDocument, TourScene } from './types.ts';

/** The tour's scenes area by area, in the order of the areas, each area's scenes in document order. */
export function tourSceneSequence(document: Partial<Pick<TourDocument, 'areas' | 'scenes'>>): TourScene[] {
  return getProjectAreas(document).flatMap((area) => scenesInArea(document, area.id));
}

/** The scenes before and after a scene in the sequence, wrapping round at both ends; none for an unknown scene. */
export function sceneNeighbours(sequence: readonly TourScene[], sceneId: string): { previous: TourScene; next: TourScene } | undefined {
  const index = sequence.findIndex((scene) => scene.id === sceneId);
  if (index < 0) return undefined;
  const count = sequence.length;
  return { previous: sequence[(index - 1 + count) % count]!, next: sequence[(index + 1) % count]! };
}

/** The browser-storage key of a tour's explored list: by the tour's id, else its name, else "tour". */
export function exploredStorageKey(document: Partial<Pick<TourDocument, 'id' | 'name'>>): string {
  const key = [document.id, document.name].find((text) => typeof text === 'string' && text !== '');
  return `vrTourExplored:${key ?? 'tour'}`;
}

/** The stored explored list, kept to ids of scenes still in the tour (unreadable data counts as nothing seen). */
export function readExploredList(stored: string | null, sceneIds: readonly string[]): string[] {
  let parsed: unknown;
  try {
    parsed = stored === null ? [] : JSON.parse(stored);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  const known = new Set(sceneIds);
  return [...new Set(parsed.filter((id): id is string => typeof id === 'string' && known.has(id)))];
}

export interface ExploreProgress {
  percent: number;
  /** "x% covered" */
  text: string;
  /** "k of N scenes seen" */
  title: string;
  complete: boolean;
}

/** The share seen, rounded halves up; it reads 100 % only once every scene is seen (199 of 200 reads 99 %). */
export function exploreProgress(seen: number, sceneCount: number): ExploreProgress {
  const complete = sceneCount > 0 && seen >= sceneCount;
  const rounded = sceneCount > 0 ? Math.floor((seen / sceneCount) * 100 + 0.5) : 0;
  const percent = complete ? 100 : Math.min(rounded, 99);
  return { percent, text: `${percent}% covered`, title: `${seen} of ${sceneCount} scenes seen`, complete };
}

/**
 * A visit to a scene: the list with it added, and whether this visit saw the last unseen scene (the
 * completion message shows then, never on later walks through a finished tour).
 */
export function visitScene(explored: readonly string[], sceneId: string, sceneCount: number): { explored: string[]; completed: boolean } {
  const before = explored.length;
  const next = explored.includes(sceneId) ? [...explored] : [...explored, sceneId];
  return { explored: next, completed: before < sceneCount && next.length >= sceneCount };
}

/** The completion message's link: web, mail and phone addresses only. */
export function exploreDoneLink(url: unknown): string | undefined {
  return safeLinkUrl(url);
}
