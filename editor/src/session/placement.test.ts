import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { TourAsset, TourDocument } from '../model.ts';
import { applyArrivalView, cancelArrivalPick, cancelPlacement, chooseHotspot, escape, placeAt, resetArrivalView, startArrivalPick, startPlacement } from './placement.ts';
import { EditorSession } from './session.ts';
import { MemoryStorage } from './testHost.ts';

/** The hall links to the yard; the link already has an arrival view. */
function twoScenes(): TourDocument {
  return {
    ...createTourDocument('Two'),
    scenes: [
      {
        id: 'hall',
        name: 'Hall',
        panoramaAssetId: 'p',
        hotspots: [{ id: 'go', type: 'navigation', label: 'Yard', position: { yaw: 0, pitch: 0 }, targetSceneId: 'yard', targetView: { yaw: 120, pitch: -10, fov: 60 } }],
      },
      { id: 'yard', name: 'Yard', panoramaAssetId: 'p', hotspots: [] },
    ],
    settings: { startSceneId: 'hall' },
  };
}

const clip = (objectUrl: string): TourAsset => ({ id: 'asset-video-x', name: 'walk.mp4', kind: 'video', relativePath: 'assets/walk.mp4', objectUrl });

describe('placement in the session', () => {
  let session: EditorSession;
  beforeEach(() => {
    session = new EditorSession({ host: null, storage: new MemoryStorage() });
    session.openDocument(twoScenes(), 'two.json');
  });
  afterEach(() => {
    session.dispose();
    vi.restoreAllMocks();
  });

  it('waits for the click, clears the selection, then places, selects and ends in one undo step', () => {
    session.selectHotspot('go');
    startPlacement(session, { kind: 'info' });
    expect(session.getState()).toMatchObject({ placement: { kind: 'info' }, selectedHotspotId: null });
    expect(session.getState().status).toMatch(/^Click panorama to place info point/);
    placeAt(session, { yaw: 33.3, pitch: 4.5 });
    const placed = session.getState().document.scenes[0].hotspots[1];
    expect(placed).toMatchObject({ type: 'info', position: { yaw: 33, pitch: 5 } });
    expect(session.getState()).toMatchObject({ placement: null, selectedHotspotId: placed.id, status: 'Placed information hotspot' });
    session.undo();
    expect(session.getState().document.scenes[0].hotspots).toHaveLength(1);
  });

  it('a click without a pending placement places nothing', () => {
    placeAt(session, { yaw: 0, pitch: 0 });
    expect(session.getState().canUndo).toBe(false);
  });

  it('Escape cancels: the held file is released, the document is unchanged', () => {
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    startPlacement(session, { kind: 'video', asset: clip('blob:held'), label: 'Walk' });
    escape(session);
    expect(revoke).toHaveBeenCalledWith('blob:held');
    expect(session.getState()).toMatchObject({ placement: null, status: 'Placement cancelled', canUndo: false });
    expect(session.getState().document.assets).toEqual([]);
  });

  it('another placement replaces the pending one and releases its file; placing keeps the new file', () => {
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    startPlacement(session, { kind: 'video', asset: clip('blob:first'), label: 'First' });
    startPlacement(session, { kind: 'video', asset: clip('blob:second'), label: 'Second' });
    placeAt(session, { yaw: 0, pitch: 0 });
    expect(revoke.mock.calls).toEqual([['blob:first']]);
    expect(session.getState().document.assets.map((a) => a.objectUrl)).toEqual(['blob:second']);
    expect(session.getState().status).toBe('Placed video hotspot Second');
  });

  it('cancelling with nothing pending reports nothing', () => {
    cancelPlacement(session);
    expect(session.getState().status).toBe('');
  });

  it('opening another document ends a pending placement', () => {
    startPlacement(session, { kind: 'navigation' });
    session.openDocument(twoScenes(), 'again.json');
    expect(session.getState().placement).toBeNull();
  });
});

describe('arrival-view pick in the session', () => {
  let session: EditorSession;
  beforeEach(() => {
    session = new EditorSession({ host: null, storage: new MemoryStorage() });
    session.openDocument(twoScenes(), 'two.json');
    session.selectHotspot('go');
  });
  afterEach(() => session.dispose());

  it('opens the target, turns to the stored view, stores the camera rounded and comes back with the hotspot selected', () => {
    startArrivalPick(session, 'hall', 'go');
    expect(session.getState()).toMatchObject({
      activeSceneId: 'yard',
      selectedHotspotId: null,
      arrivalPick: { sceneId: 'hall', hotspotId: 'go', targetSceneId: 'yard' },
      focusRequest: { yaw: 120, pitch: -10, id: 1 },
    });
    session.setCamera({ yaw: -44.6, pitch: 12.4, fov: 70.5 });
    applyArrivalView(session);
    expect(session.getState().document.scenes[0].hotspots[0]).toMatchObject({ targetView: { yaw: -45, pitch: 12, fov: 71 } });
    expect(session.getState()).toMatchObject({ activeSceneId: 'hall', selectedHotspotId: 'go', arrivalPick: null, status: 'Set where visitors look when they arrive' });
    // Back in the hall the view turns to the hotspot just edited.
    expect(session.getState().focusRequest).toMatchObject({ yaw: 0, pitch: 0, id: 2 });
  });

  it('choosing a hotspot from a list selects it and turns the view to it', () => {
    const document = session.getState().document;
    session.openDocument({ ...document, scenes: [{ ...document.scenes[0]!, hotspots: [...document.scenes[0]!.hotspots, { id: 'desk', type: 'info', label: 'Desk', position: { yaw: -75, pitch: 8 } }] }, document.scenes[1]!] }, 'two.json');
    chooseHotspot(session, 'desk');
    expect(session.getState()).toMatchObject({ selectedHotspotId: 'desk', focusRequest: { yaw: -75, pitch: 8 } });
  });

  it('Escape cancels the pick without a change; Reset removes the arrival view', () => {
    startArrivalPick(session, 'hall', 'go');
    escape(session);
    expect(session.getState()).toMatchObject({ activeSceneId: 'hall', selectedHotspotId: 'go', arrivalPick: null, canUndo: false });
    resetArrivalView(session, 'hall', 'go');
    expect(session.getState().document.scenes[0].hotspots[0]).not.toHaveProperty('targetView');
  });

  it('a second pick asks the view to turn again', () => {
    startArrivalPick(session, 'hall', 'go');
    cancelArrivalPick(session);
    const back = session.getState().focusRequest!.id;
    startArrivalPick(session, 'hall', 'go');
    expect(session.getState().focusRequest).toEqual({ yaw: 120, pitch: -10, id: back + 1 });
  });
});
