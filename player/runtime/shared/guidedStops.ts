// The guided tour's stops as the visitor meets them: only when the tour is enabled, and only those
// whose scene is in the tour (stop counts shown are over these).

import type { GuidedTourStop, TourDocument } from '../../../document/index.ts';

export function usableGuidedStops(project: Pick<TourDocument, 'guidedTour' | 'scenes'>): GuidedTourStop[] {
  const tour = project.guidedTour;
  if (!tour || tour.enabled !== true || !Array.isArray(tour.stops)) return [];
  const sceneIds = new Set((project.scenes ?? []).map((scene) => scene.id));
  return tour.stops.filter((stop) => Boolean(stop) && typeof stop === 'object' && sceneIds.has(stop.sceneId));
}
