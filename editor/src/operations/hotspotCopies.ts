// Duplicating a hotspot in its own scene or copying it into another one.

import type { Hotspot, TourDocument } from '../model.ts';
import { newEntityId, setHotspotPosition } from '../model.ts';
import { edit } from './result.ts';
import type { EditResult } from './result.ts';
import { findHotspotIn } from './hotspots.ts';

/** How far to the right a copy in the same scene lands, so that it does not hide the original. */
const SAME_SCENE_OFFSET = 8;

/** The yaw plus the offset, wrapped into −180…180. */
const besideYaw = (yaw: number) => ((((yaw + SAME_SCENE_OFFSET + 180) % 360) + 360) % 360) - 180;

/**
 * A deep copy of hotspot X of scene S in scene D with a new id. In its own scene the copy is named
 * "<label> copy" and sits 8° to the right (a highlight moves its outline along). A navigation copy that
 * would lead to D itself leads to the first other scene instead. Duplicating here selects the copy.
 */
export function copyHotspot(document: TourDocument, sceneId: string, hotspotId: string, destinationId: string): EditResult | null {
  const original = findHotspotIn(document, sceneId, hotspotId);
  const destination = document.scenes.find((s) => s.id === destinationId);
  if (!original || !destination) return null;
  let copy: Hotspot = { ...structuredClone(original), id: newEntityId('hotspot') };
  const here = destinationId === sceneId;
  if (here) {
    copy = setHotspotPosition({ ...copy, label: `${original.label} copy` }, { yaw: besideYaw(original.position.yaw) });
  }
  if (copy.type === 'navigation' && copy.targetSceneId === destinationId) {
    const other = document.scenes.find((s) => s.id !== destinationId);
    if (other) copy = { ...copy, targetSceneId: other.id };
  }
  const scenes = document.scenes.map((s) => (s.id === destinationId ? { ...s, hotspots: [...s.hotspots, copy] } : s));
  return here
    ? edit({ ...document, scenes }, 'Duplicated the hotspot', { hotspotId: copy.id })
    : edit({ ...document, scenes }, `Copied the hotspot to ${destination.name}`);
}
