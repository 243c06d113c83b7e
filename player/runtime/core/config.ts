// What the player reads once at load: the tour and its viewer settings, the visitor's device and
// motion preferences, and where the visit starts (a deep link, else the start scene).

import { startScene, type TourDocument } from '../../../document/index.ts';
import { sceneIdFromFragment, viewFromFragment, type LinkedView } from '../../present/deepLink.ts';
import { tourProject } from './embedded.ts';
import { sceneById } from './lookups.ts';
import { mergedViewerSettings, type PlayerViewerSettings } from './settings.ts';

export interface PlayerConfig {
  readonly project: TourDocument;
  readonly settings: PlayerViewerSettings;
  /** Every animation consults it. */
  readonly prefersReducedMotion: boolean;
  /** Phones and tablets (the primary pointer is coarse). */
  readonly coarsePointer: boolean;
  /** The deep-linked scene, else the start scene ("" for a tour without scenes). */
  readonly firstSceneId: string;
  /** The deep-linked view, only with a deep-linked scene. */
  readonly arrivalView: LinkedView | null;
}

function readMedia(query: string): boolean {
  try {
    return window.matchMedia(query).matches;
  } catch {
    return false;
  }
}

export function readConfig(): PlayerConfig {
  const project = tourProject();
  const hash = window.location.hash;
  const linkedScene = sceneIdFromFragment(hash, (id) => Boolean(sceneById(id)));
  return Object.freeze({
    project,
    settings: Object.freeze(mergedViewerSettings(project.viewer)),
    prefersReducedMotion: readMedia('(prefers-reduced-motion: reduce)'),
    coarsePointer: readMedia('(pointer: coarse)'),
    firstSceneId: linkedScene ?? startScene(project)?.id ?? '',
    arrivalView: linkedScene ? viewFromFragment(hash) : null,
  });
}
