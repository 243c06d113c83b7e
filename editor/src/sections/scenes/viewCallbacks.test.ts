import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createTourDocument } from '../../model.ts';
import type { Hotspot, TourDocument } from '../../model.ts';
import { startPlacement } from '../../session/placement.ts';
import { EditorSession } from '../../session/session.ts';
import { MemoryStorage } from '../../session/testHost.ts';
import { panoramaViewCallbacks } from './viewCallbacks.ts';

const at = { yaw: 0, pitch: 0 };
const square = [
  { yaw: -5, pitch: 5 },
  { yaw: 5, pitch: 5 },
  { yaw: 5, pitch: -5 },
  { yaw: -5, pitch: -5 },
];

function rooms(): TourDocument {
  const hotspots: Hotspot[] = [
    { id: 'door', type: 'navigation', label: 'Yard', position: at, targetSceneId: 'yard' },
    { id: 'loop', type: 'navigation', label: 'Here', position: at, targetSceneId: 'hall' },
    { id: 'desk', type: 'info', label: 'Desk', position: at },
    { id: 'pinned', type: 'info', label: 'Pinned', position: at, locked: true, polygon: square },
  ];
  return {
    ...createTourDocument('Rooms'),
    scenes: [
      { id: 'hall', name: 'Hall', panoramaAssetId: 'p', hotspots },
      { id: 'yard', name: 'Yard', panoramaAssetId: 'p', hotspots: [] },
    ],
    settings: { startSceneId: 'hall' },
  };
}

describe("the panorama view's reports", () => {
  let session: EditorSession;
  const hotspot = (id: string) => session.getState().document.scenes[0].hotspots.find((h) => h.id === id)!;
  beforeEach(() => {
    session = new EditorSession({ host: null, storage: new MemoryStorage() });
    session.openDocument(rooms(), 'rooms.json');
  });
  afterEach(() => session.dispose());

  it('activating a link opens its scene; a link to the shown scene and other kinds only select', () => {
    const view = panoramaViewCallbacks(session, false);
    view.onActivateHotspot(hotspot('loop'));
    expect(session.getState()).toMatchObject({ activeSceneId: 'hall', selectedHotspotId: 'loop' });
    view.onActivateHotspot(hotspot('desk'));
    expect(session.getState()).toMatchObject({ activeSceneId: 'hall', selectedHotspotId: 'desk' });
    view.onActivateHotspot(hotspot('door'));
    expect(session.getState()).toMatchObject({ activeSceneId: 'yard', selectedHotspotId: null });
  });

  it('drags move and reshape through the operations, one undo step per gesture', () => {
    const view = panoramaViewCallbacks(session, false);
    view.onMoveHotspot('desk', { yaw: 170, pitch: 10 });
    view.onMoveHotspot('desk', { yaw: -175, pitch: 12 });
    expect(hotspot('desk').position).toEqual({ yaw: -175, pitch: 12 });
    expect(session.getState().status).toBe('Updated hotspot');
    session.undo();
    expect(hotspot('desk').position).toEqual(at);
  });

  it('a locked hotspot is neither moved nor reshaped', () => {
    const view = panoramaViewCallbacks(session, false);
    view.onMoveHotspot('pinned', { yaw: 40, pitch: 0 });
    view.onUpdatePolygon('pinned', square.slice(0, 3));
    expect(hotspot('pinned')).toMatchObject({ position: at, polygon: square });
    expect(session.getState().canUndo).toBe(false);
  });

  it('offers the placing click only while a placement is pending', () => {
    expect(panoramaViewCallbacks(session, false).onPlaceHotspot).toBeUndefined();
    startPlacement(session, { kind: 'text' });
    panoramaViewCallbacks(session, true).onPlaceHotspot!({ yaw: 12.2, pitch: 3.7 });
    expect(session.getState().document.scenes[0].hotspots[4]).toMatchObject({ type: 'text', position: { yaw: 12, pitch: 4 } });
    expect(session.getState().status).toBe('Placed wall text');
  });
});
