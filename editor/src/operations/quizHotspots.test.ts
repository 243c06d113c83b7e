import { describe, expect, it } from 'vitest';
import { createTourDocument, validateTourDocument } from '../model.ts';
import type { Hotspot, TourDocument } from '../model.ts';
import { removeConnection } from './connections.ts';
import { deleteHotspot } from './hotspots.ts';
import { deleteScene, duplicateScene } from './scenes.ts';

const at = { yaw: 0, pitch: 0 };
const info = (id: string): Hotspot => ({ id, type: 'info', label: id, position: at });
const link = (id: string, targetSceneId: string): Hotspot => ({ id, type: 'navigation', label: id, position: at, targetSceneId });

/** Room A's quiz names its hotspots in every way a question can. */
function quizRoom(): TourDocument {
  return {
    ...createTourDocument('Quiz'),
    assets: [{ id: 'pano', name: 'pano.jpg', kind: 'panorama', relativePath: 'assets/pano.jpg' }],
    scenes: [
      {
        id: 'a',
        name: 'A',
        panoramaAssetId: 'pano',
        hotspots: [info('valve'), info('pump'), link('door', 'b')],
        quiz: {
          enabled: true,
          passThreshold: 70,
          questions: [
            { type: 'find-correct', prompt: 'Find', correctHotspotIds: ['valve', 'door'], decoyHotspotIds: ['pump'] },
            { type: 'sequence', prompt: 'Order', sequenceHotspotIds: ['pump', 'door', 'valve'] },
            { type: 'read-confirm', prompt: 'Read', hotspotId: 'door' },
          ],
        },
      },
      { id: 'b', name: 'B', panoramaAssetId: 'pano', hotspots: [] },
    ],
  };
}

const quizProblems = (document: TourDocument) => validateTourDocument(document).filter((m) => /quiz/i.test(m));

describe('quizzes follow the hotspots they name', () => {
  it.each([
    ['deleting a hotspot', (d: TourDocument) => deleteHotspot(d, 'a', 'door')!.document],
    ['removing a navigation link', (d: TourDocument) => removeConnection(d, 'a', 'b')!.document],
    ['deleting the scene a link leads to', (d: TourDocument) => deleteScene(d, 'b', 'a')!.document],
  ])('%s takes it out of the questions that name it', (_name, change) => {
    const after = change(quizRoom());
    const [find, order, read] = after.scenes[0]!.quiz!.questions;
    expect(find).toMatchObject({ correctHotspotIds: ['valve'], decoyHotspotIds: ['pump'] });
    expect(order!.sequenceHotspotIds).toEqual(['pump', 'valve']);
    expect(read!.hotspotId).toBeUndefined();
    expect(quizProblems(after)).toEqual([]);
  });

  it("a duplicated scene's quiz names the copied hotspots", () => {
    const d = duplicateScene(quizRoom(), 'a')!.document;
    const copy = d.scenes[2]!;
    const ids = copy.hotspots.map((h) => h.id);
    const [find, order, read] = copy.quiz!.questions;
    expect(find).toMatchObject({ correctHotspotIds: [ids[0], ids[2]], decoyHotspotIds: [ids[1]] });
    expect(order!.sequenceHotspotIds).toEqual([ids[1], ids[2], ids[0]]);
    expect(read!.hotspotId).toBe(ids[2]);
    expect(d.scenes[0]!.quiz!.questions[2]!.hotspotId).toBe('door');
    expect(quizProblems(d)).toEqual([]);
  });
});
