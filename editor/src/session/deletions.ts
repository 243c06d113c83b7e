// Deleting scenes, areas, hotspots and assets: the author is asked first, and the edit is worked out on the
// document as it is when the answer comes.

import { deleteArea, deleteAreaConfirmations, KEEP_SCENES_LABEL } from '../operations/areas.ts';
import { deleteAsset, deleteAssetConfirmation } from '../operations/assets.ts';
import { deleteHotspot, deleteHotspotConfirmation } from '../operations/hotspots.ts';
import { deleteScene, deleteSceneConfirmation } from '../operations/scenes.ts';
import type { Confirmation } from '../operations/result.ts';
import type { DialogQueue } from './dialogs.ts';
import type { DocumentEditing } from './editing.ts';

/** What asking before a deletion needs: the open document and the dialogs. */
type Deleting = Pick<DocumentEditing, 'activeScene' | 'apply' | 'getState' | 'setStatus'> & { readonly dialogs: DialogQueue };

const askDanger = (session: Deleting, question: Confirmation) =>
  session.dialogs.confirm(question.title, question.message, question.confirmLabel, 'danger');

export async function askToDeleteScene(session: Deleting, sceneId: string): Promise<void> {
  const question = deleteSceneConfirmation(session.getState().document, sceneId);
  if (!question || !(await askDanger(session, question))) return;
  const { document, activeSceneId } = session.getState();
  session.apply(deleteScene(document, sceneId, activeSceneId));
}

/** The selected hotspot of the active scene (Delete or Backspace). */
export async function askToDeleteSelectedHotspot(session: Deleting): Promise<void> {
  const sceneId = session.activeScene()?.id;
  const hotspotId = session.getState().selectedHotspotId;
  if (!sceneId || !hotspotId) return;
  const question = deleteHotspotConfirmation(session.getState().document, sceneId, hotspotId);
  if (!question || !(await askDanger(session, question))) return;
  session.apply(deleteHotspot(session.getState().document, sceneId, hotspotId));
}

/** An area with scenes asks twice: whether to delete the area, then whether its scenes go too. */
export async function askToDeleteArea(session: Deleting, areaId: string): Promise<void> {
  const questions = deleteAreaConfirmations(session.getState().document, areaId);
  if (!questions || !(await askDanger(session, questions.area))) return;
  let deleteScenes = false;
  if (questions.scenes) {
    const answer = await session.dialogs.ask({
      title: questions.scenes.title,
      message: questions.scenes.message,
      buttons: [
        { id: 'keep', label: KEEP_SCENES_LABEL },
        { id: 'delete', label: questions.scenes.confirmLabel, tone: 'danger' },
      ],
      cancelId: 'cancel',
      icon: 'danger',
    });
    if (answer.id !== 'keep' && answer.id !== 'delete') return;
    deleteScenes = answer.id === 'delete';
  }
  const { document, activeSceneId } = session.getState();
  session.apply(deleteArea(document, areaId, deleteScenes, activeSceneId));
}

/** An asset in use is refused with a message; an unused one goes after a question. */
export async function askToDeleteAsset(session: Deleting, assetId: string): Promise<void> {
  const question = deleteAssetConfirmation(session.getState().document, assetId);
  if (!question) return;
  if ('refusal' in question) {
    session.setStatus(question.refusal);
    return;
  }
  if (!(await askDanger(session, question))) return;
  // The asset's in-memory file stays while the deletion can be undone (the session frees it after).
  session.apply(deleteAsset(session.getState().document, assetId));
}
