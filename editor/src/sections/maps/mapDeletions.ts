// Deleting a pin or a whole map from the Maps page: the author is asked first.

import { deleteFloorplan, deleteFloorplanConfirmation, deletePin, deletePinConfirmation } from '../../operations/floorplans.ts';
import type { DialogQueue } from '../../session/dialogs.ts';
import type { DocumentEditing } from '../../session/editing.ts';

/** What asking before a map deletion needs: the open document and the dialogs. */
type MapEditing = Pick<DocumentEditing, 'apply' | 'getState'> & { readonly dialogs: Pick<DialogQueue, 'confirm'> };

export async function askToDeletePin(session: MapEditing, floorplanId: string, pinId: string): Promise<boolean> {
  const question = deletePinConfirmation(session.getState().document, floorplanId, pinId);
  if (!question || !(await session.dialogs.confirm(question.title, question.message, question.confirmLabel, 'danger'))) return false;
  session.apply(deletePin(session.getState().document, floorplanId, pinId));
  return true;
}

export async function askToDeleteFloorplan(session: MapEditing, floorplanId: string): Promise<void> {
  const question = deleteFloorplanConfirmation(session.getState().document, floorplanId);
  if (!question || !(await session.dialogs.confirm(question.title, question.message, question.confirmLabel, 'danger'))) return;
  session.apply(deleteFloorplan(session.getState().document, floorplanId));
}
