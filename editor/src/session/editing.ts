// The open document with its undo history, what the author looks at (the UI slice and the panorama
// view's direction), and the status line with its toasts. Every edit goes through `apply`.

import type { TourDocument, ViewState } from '../model.ts';
import { startScene } from '../model.ts';
import type { Section } from '../constants.ts';
import type { ImportProgress } from '../import/kinds.ts';
import { DEFAULT_COMMIT_MESSAGE } from '../operations/history.ts';
import type { EditResult } from '../operations/result.ts';
import { canRedo, canUndo, committed, objectUrlsOf, openedSlice, redone, undone } from '../state/documentSlice.ts';
import type { DocumentSlice } from '../state/documentSlice.ts';
import { activeSceneOf } from '../state/selectors.ts';
import { isDangerMessage, isToastMessage, toastLifetime, withToast } from '../state/status.ts';
import { Store } from '../state/store.ts';
import { initialUi, selectionPatch } from '../state/uiSlice.ts';
import type { Toast, UiSlice } from '../state/uiSlice.ts';

/** The document and UI slices seen together, with the undo and redo availability. */
export type SessionState = Omit<DocumentSlice, 'history'> & UiSlice & { canUndo: boolean; canRedo: boolean };

/** A change of fields of either slice. */
export type StatePatch = Partial<Omit<SessionState, 'canUndo' | 'canRedo'>>;

/** The status line: what most modules need to report. */
export interface StatusLine {
  setStatus(message: string): void;
}

/** The open document as most editing modules use it: read it, change it, report. */
export interface DocumentAccess extends StatusLine {
  getState(): SessionState;
  apply(result: EditResult | null): void;
}

export class DocumentEditing implements DocumentAccess {
  /** The document, where it is saved, unsaved changes and undo history. */
  readonly documents: Store<DocumentSlice>;
  /** What the author looks at and what the workspace reports. */
  readonly ui: Store<UiSlice>;
  /** The panorama view's direction: changes often, so it has a store of its own. */
  readonly camera = new Store<ViewState>({ yaw: 0, pitch: 0, fov: 75 });
  private snapshot: { documents: DocumentSlice; ui: UiSlice; state: SessionState } | null = null;
  private nextToastId = 1;
  private readonly openedListeners: Array<(document: TourDocument) => void> = [];

  constructor(document: TourDocument, path: string) {
    this.documents = new Store(openedSlice(document, path));
    this.ui = new Store<UiSlice>(initialUi(startScene(document)?.id ?? null));
    let shown = this.documents.get();
    this.documents.subscribe(() => {
      const next = this.documents.get();
      releaseDroppedObjectUrls(shown, next);
      shown = next;
    });
  }

  /** Both slices as one record (the same object while neither changed): for code outside React. */
  getState = (): SessionState => {
    const documents = this.documents.get();
    const ui = this.ui.get();
    if (this.snapshot?.documents !== documents || this.snapshot.ui !== ui) {
      const { history: _history, ...rest } = documents;
      this.snapshot = { documents, ui, state: { ...rest, ...ui, canUndo: canUndo(documents), canRedo: canRedo(documents) } };
    }
    return this.snapshot.state;
  };

  /** Hears every change of either slice. */
  subscribe = (listener: () => void): (() => void) => {
    const stopDocuments = this.documents.subscribe(listener);
    const stopUi = this.ui.subscribe(listener);
    return () => {
      stopDocuments();
      stopUi();
    };
  };

  /** Writes each field into its slice. */
  patch(patch: StatePatch): void {
    const documentPatch: Partial<DocumentSlice> = {};
    const uiPatch: Record<string, unknown> = {};
    for (const [key, value] of Object.entries(patch)) {
      if (key === 'document' || key === 'projectPath' || key === 'dirty') (documentPatch as Record<string, unknown>)[key] = value;
      else uiPatch[key] = value;
    }
    this.documents.set(documentPatch);
    this.ui.set(uiPatch as Partial<UiSlice>);
  }

  /** Tells readers of facts kept outside the stores (onboarding flags, the assistant's key) to look again. */
  outsideChanged(): void {
    this.ui.set({ outsideRevision: this.ui.get().outsideRevision + 1 });
  }

  /** Reports one line; most lines also show as a toast. */
  setStatus = (message: string): void => {
    if (!isToastMessage(message)) {
      this.patch({ status: message });
      return;
    }
    const toast: Toast = { id: this.nextToastId++, text: message, danger: isDangerMessage(message) };
    this.patch({ status: message, toasts: withToast(this.getState().toasts, toast) });
    setTimeout(() => this.dismissToast(toast.id), toastLifetime(message));
  };

  dismissToast = (id: number): void => {
    if (!this.getState().toasts.some((t) => t.id === id)) return;
    this.patch({ toasts: this.getState().toasts.filter((t) => t.id !== id) });
  };

  setSection = (section: Section): void => this.patch({ section });
  setCamera = (camera: ViewState): void => {
    this.camera.set(camera);
  };
  setProgress = (progress: ImportProgress | null): void => this.patch({ progress });
  setActiveScene = (sceneId: string | null): void => this.patch({ activeSceneId: sceneId, selectedHotspotId: null });
  selectHotspot = (hotspotId: string | null): void => this.patch({ selectedHotspotId: hotspotId });
  selectFloorplan = (floorplanId: string | null): void => this.patch({ selectedFloorplanId: floorplanId });
  setProjectPath = (path: string): void => this.patch({ projectPath: path });

  /** The scene shown in the panorama view: the active one while it exists, else the start scene. */
  activeScene() {
    const state = this.getState();
    return activeSceneOf(state.document, state.activeSceneId);
  }

  /** The only way an edit changes the document: records undo, stamps the time, reports, marks dirty. */
  commit = (next: TourDocument, message: string = DEFAULT_COMMIT_MESSAGE): void => {
    this.apply({ document: next, message });
  };

  /** Commits an operation's result and takes over its selection; an operation that found nothing to change gives null. */
  apply = (result: EditResult | null): void => {
    if (!result) return;
    this.documents.set(committed(this.documents.get(), result.document, result.message, Date.now()));
    this.ui.set(selectionPatch(result.select));
    this.setStatus(result.message);
  };

  undo = (): void => {
    const step = undone(this.documents.get());
    if (!step) return;
    this.documents.set(step);
    this.setStatus('Undid last change');
  };

  redo = (): void => {
    const step = redone(this.documents.get());
    if (!step) return;
    this.documents.set(step);
    this.setStatus('Redid change');
  };

  /** Hears each document made current by `openDocument`. */
  onOpened(listener: (document: TourDocument) => void): void {
    this.openedListeners.push(listener);
  }

  /** Makes a document current: a fresh start with its start scene, no selection, clean, no history. */
  openDocument = (document: TourDocument, path: string): void => {
    this.documents.set(openedSlice(document, path));
    this.patch({
      activeSceneId: startScene(document)?.id ?? null,
      selectedHotspotId: null,
      selectedFloorplanId: null,
      placement: null,
      arrivalPick: null,
      section: 'scenes',
    });
    for (const listener of this.openedListeners) listener(document);
  };

  /** True while no save, open, preview, export or import is running. */
  private isIdle(): boolean {
    const { busy, progress } = this.getState();
    return !busy && progress === null;
  }

  /**
   * Resolves once the running save, open, preview, export or import has finished. Work hands over its
   * result just after it clears its flag (an import commits its scenes once the progress banner is
   * gone), so idle counts only when it still holds a turn of the event loop later.
   */
  async whenIdle(): Promise<void> {
    if (this.isIdle()) return;
    this.setStatus('Finishing the running work before closing...');
    while (!this.isIdle()) {
      await new Promise<void>((resolve) => {
        const stop = this.subscribe(() => {
          if (!this.isIdle()) return;
          stop();
          resolve();
        });
      });
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
  }
}

/**
 * Frees the in-memory file URLs that the document slice could show before a change and can no longer
 * show after it (neither its document nor an undo or redo step uses them): a deleted asset keeps its
 * bytes while its deletion can still be undone.
 */
function releaseDroppedObjectUrls(previous: DocumentSlice, next: DocumentSlice): void {
  if (previous.document === next.document && previous.history === next.history) return;
  const kept = objectUrlsOf(next);
  for (const url of objectUrlsOf(previous)) {
    if (url.startsWith('blob:') && !kept.has(url)) {
      try {
        URL.revokeObjectURL(url);
      } catch {
        // Nothing to free.
      }
    }
  }
}
