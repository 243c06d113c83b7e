// What the author should look at before exporting, without keeping the export from running.

import { DEFAULT_INFO_NOTE } from '../model.ts';
import type { TourDocument } from '../model.ts';

export function exportWarnings(document: TourDocument): string[] {
  const warnings: string[] = [];
  for (const scene of document.scenes) {
    for (const hotspot of scene.hotspots) {
      if (hotspot.type === 'info' && hotspot.description?.trim() === DEFAULT_INFO_NOTE) {
        warnings.push(`Info point "${hotspot.label}" in scene "${scene.name}" still shows the starting note "${DEFAULT_INFO_NOTE}" - write your own or clear it.`);
      }
    }
  }
  return warnings;
}
