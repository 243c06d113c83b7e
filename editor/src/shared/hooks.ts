// React's view of the editor's stores: each component reads just the values it shows, so it renders
// again only when one of those changes.

import { createContext, useContext, useSyncExternalStore } from 'react';
import type { EditorSession } from '../session/session.ts';
import type { Store } from '../state/store.ts';
import type { DocumentSlice } from '../state/documentSlice.ts';
import type { UiSlice } from '../state/uiSlice.ts';
import type { TourScene, ViewState } from '../model.ts';
import { activeSceneOf } from '../state/selectors.ts';

export const SessionContext = createContext<EditorSession | null>(null);

export function useSession(): EditorSession {
  const session = useContext(SessionContext);
  if (!session) throw new Error('The editor session is missing');
  return session;
}

/** A value derived from a store; the selector must answer the same value (or reference) for unchanged input. */
function useSelected<T extends object, R>(store: Store<T>, select: (value: T) => R): R {
  return useSyncExternalStore(store.subscribe, () => select(store.get()));
}

export const useDocumentSlice = <R,>(select: (slice: DocumentSlice) => R): R => useSelected(useSession().documents, select);
export const useUi = <R,>(select: (slice: UiSlice) => R): R => useSelected(useSession().ui, select);
/** The open document (every edit gives a new one). */
export const useTourDocument = () => useDocumentSlice((slice) => slice.document);
/** The scene shown in the panorama view. */
export function useActiveScene(): TourScene | null {
  const document = useTourDocument();
  const activeSceneId = useUi((ui) => ui.activeSceneId);
  return activeSceneOf(document, activeSceneId);
}
/** The camera of the panorama view; only the few places that show or use it subscribe. */
export const useCameraPose = (): ViewState => useSelected(useSession().camera, (pose) => pose);
