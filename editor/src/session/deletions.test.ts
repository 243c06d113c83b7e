import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { TourDocument } from '../model.ts';
import { askToDeleteArea, askToDeleteAsset, askToDeleteScene, askToDeleteSelectedHotspot } from './deletions.ts';
import { EditorSession } from './session.ts';
import { MemoryStorage } from './testHost.ts';

/** Two areas: Ground holds the lobby (linked from the roof), Roof holds the roof scene. */
function building(): TourDocument {
  return {
    ...createTourDocument('Building'),
    areas: [{ id: 'ground', name: 'Ground' }, { id: 'roof', name: 'Roof' }],
    assets: [
      { id: 'pano', name: 'pano.jpg', kind: 'panorama', relativePath: 'assets/pano.jpg' },
      { id: 'spare', name: 'spare.png', kind: 'image', relativePath: 'assets/spare.png' },
    ],
    scenes: [
      { id: 'lobby', name: 'Lobby', areaId: 'ground', panoramaAssetId: 'pano', hotspots: [] },
      { id: 'top', name: 'Top', areaId: 'roof', panoramaAssetId: 'pano', hotspots: [{ id: 'down', type: 'navigation', label: 'Down', position: { yaw: 0, pitch: 0 }, targetSceneId: 'lobby' }] },
    ],
    settings: { startSceneId: 'lobby' },
  };
}

async function question(session: EditorSession) {
  for (let i = 0; i < 100 && !session.dialogs.current; i += 1) await new Promise((r) => setTimeout(r, 0));
  const current = session.dialogs.current;
  if (!current) throw new Error('No question was asked');
  return current;
}

describe('deleting after a question', () => {
  let session: EditorSession;
  beforeEach(() => {
    session = new EditorSession({ host: null, storage: new MemoryStorage() });
    session.openDocument(building(), 'building.json');
  });
  afterEach(() => session.dispose());

  it('a declined question changes and reports nothing', async () => {
    const before = session.getState();
    const pending = askToDeleteScene(session, 'lobby');
    expect((await question(session)).buttons.map((b) => [b.label, b.tone])).toEqual([
      ['Cancel', undefined],
      ['Delete', 'danger'],
    ]);
    session.dialogs.cancel();
    await pending;
    expect(session.getState()).toBe(before);
  });

  it('deleting the active scene removes the links to it, hands over to the first scene, and undoes in one step', async () => {
    session.setActiveScene('lobby');
    const pending = askToDeleteScene(session, 'lobby');
    expect((await question(session)).message).toBe('Delete scene "Lobby"? Navigation links to it will also be removed.');
    session.dialogs.answer({ id: 'confirm' });
    await pending;
    const state = session.getState();
    expect(state.document.scenes.map((s) => [s.id, s.hotspots.length])).toEqual([['top', 0]]);
    expect(state.document.settings.startSceneId).toBe('top');
    expect(state.activeSceneId).toBe('top');
    expect(state.status).toBe('Deleted Lobby');
    session.undo();
    expect(session.getState().document.scenes.map((s) => s.id)).toEqual(['lobby', 'top']);
  });

  it.each([
    ['keep', [['lobby', 'ground'], ['top', 'ground']], 'Deleted area Roof'],
    ['delete', [['lobby', 'ground']], 'Deleted area Roof and its scenes'],
    ['cancel', [['lobby', 'ground'], ['top', 'roof']], ''],
  ])('an area with scenes asks what happens to them: %s', async (choice, scenes, status) => {
    const pending = askToDeleteArea(session, 'roof');
    expect((await question(session)).message).toBe('Delete area "Roof"? It contains 1 scene.');
    session.dialogs.answer({ id: 'confirm' });
    await new Promise((r) => setTimeout(r, 0));
    const second = await question(session);
    expect(second.buttons.map((b) => b.label)).toEqual(['Keep scenes', 'Delete scenes']);
    if (choice === 'cancel') session.dialogs.cancel();
    else session.dialogs.answer({ id: choice });
    await pending;
    expect(session.getState().document.scenes.map((s) => [s.id, s.areaId])).toEqual(scenes);
    expect(session.getState().status).toBe(status);
  });

  it('the selected hotspot of the active scene goes after a question, and the selection with it', async () => {
    session.setActiveScene('top');
    session.selectHotspot('down');
    const pending = askToDeleteSelectedHotspot(session);
    expect((await question(session)).message).toBe('Delete hotspot "Down"?');
    session.dialogs.answer({ id: 'confirm' });
    await pending;
    expect(session.getState().document.scenes[1].hotspots).toEqual([]);
    expect(session.getState()).toMatchObject({ selectedHotspotId: null, status: 'Deleted hotspot' });
  });

  it('an asset in use is refused without a question; an unused one goes after one', async () => {
    await askToDeleteAsset(session, 'pano');
    expect(session.dialogs.current).toBeNull();
    expect(session.getState().status).toBe('pano.jpg is in use and cannot be deleted');
    const pending = askToDeleteAsset(session, 'spare');
    expect((await question(session)).message).toBe('Delete unused asset "spare.png"?');
    session.dialogs.answer({ id: 'confirm' });
    await pending;
    expect(session.getState().document.assets.map((a) => a.id)).toEqual(['pano']);
    expect(session.getState().status).toBe('Deleted spare.png');
  });

  it("a deleted asset keeps its in-memory file while the deletion can be undone, and loses it after", async () => {
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    try {
      const document = session.getState().document;
      session.commit({ ...document, assets: document.assets.map((a) => (a.id === 'spare' ? { ...a, objectUrl: 'blob:spare' } : a)) });
      const pending = askToDeleteAsset(session, 'spare');
      await question(session);
      session.dialogs.answer({ id: 'confirm' });
      await pending;
      session.undo();
      expect(session.getState().document.assets.find((a) => a.id === 'spare')?.objectUrl).toBe('blob:spare');
      session.redo();
      expect(revoke).not.toHaveBeenCalled();
      // Enough later edits push the deletion out of the undo history.
      for (let i = 0; i < 16; i += 1) session.apply({ document: { ...session.getState().document, name: `Building ${i}` }, message: `Renamed ${i}` });
      expect(revoke.mock.calls).toEqual([['blob:spare']]);
    } finally {
      revoke.mockRestore();
    }
  });

  it('the publication record is not undone with an edit', () => {
    session.commit({ ...session.getState().document, name: 'Renamed' });
    const record = { server: 'https://tours.example', tourId: 't1', url: 'https://tours.example/t/x' };
    session.files.setPublishRecord(record);
    session.undo();
    expect(session.getState().document).toMatchObject({ name: 'Building', publish: record });
    session.redo();
    expect(session.getState().document).toMatchObject({ name: 'Renamed', publish: record });
  });
});
