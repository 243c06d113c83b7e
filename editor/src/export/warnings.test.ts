import { describe, expect, it } from 'vitest';
import { createHotspot, createTourDocument } from '../model.ts';
import type { TourDocument } from '../model.ts';
import { exportWarnings } from './warnings.ts';

describe('warnings before export', () => {
  it('name an info point that still holds the starting note, and none that the author wrote', () => {
    const lobby = { id: 's', name: 'Lobby' };
    const fresh = createHotspot({ scenes: [] }, lobby, 'info', 'hotspot-1', { yaw: 0, pitch: 0 });
    const written = { ...createHotspot({ scenes: [] }, lobby, 'info', 'hotspot-2', { yaw: 10, pitch: 0 }), label: 'Desk', description: 'Sign in here.' };
    const document: TourDocument = {
      ...createTourDocument('Tour'),
      scenes: [{ id: 's', name: 'Lobby', panoramaAssetId: 'p', hotspots: [fresh, written] }],
    };
    expect(exportWarnings(document)).toEqual([
      `Info point "Information" in scene "Lobby" still shows the starting note "Add a short visitor note for this point of interest." - write your own or clear it.`,
    ]);
  });
});
