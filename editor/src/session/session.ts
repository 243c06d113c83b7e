// The editor session: the one open tour document, where it came from, whether it has unsaved changes,
// how it is saved, how unsaved work survives a crash, and the status line. The workspace renders its
// state; every action of the author goes through its methods.

import type { OrivexHostBridge } from '../../host/bridge.ts';
import type { PublishRecord, TourDocument, ViewState } from '../model.ts';
import {
  createSampleTour,
  createTourDocument,
  normalizeTourDocument,
  parseTourDocument,
  repairTourDocument,
  startScene,
  touchDocument,
  validateTourDocument,
} from '../model.ts';
import type { ImportProgress } from '../import/kinds.ts';
import { DEFAULT_COMMIT_MESSAGE } from '../operations/history.ts';
import type { EditResult } from '../operations/result.ts';
import { canRedo, canUndo, committed, objectUrlsOf, openedSlice, redone, stampedForSaving, undone } from '../state/documentSlice.ts';
import type { DocumentSlice } from '../state/documentSlice.ts';
import { activeSceneOf } from '../state/selectors.ts';
import { Store } from '../state/store.ts';
import { BrowserPersistence } from '../persistence/browser.ts';
import { HostPersistence } from '../persistence/host.ts';
import type { Persistence, ProjectText } from '../persistence/persistence.ts';
import { ExclusiveRunner } from './runner.ts';
import { Updates } from './updates.ts';
import { markOnboarding, readOnboarding } from './onboarding.ts';
import type { OnboardingFlags } from './onboarding.ts';
import { initialUi, selectionPatch } from '../state/uiSlice.ts';
import type { Toast, UiSlice } from '../state/uiSlice.ts';
import { offerTextFile } from '../platform/browserFiles.ts';
import type { HostCommands, ProjectSummary } from '../platform/commands.ts';
import {
  AUTOSAVE_DELAY_MS,
  BROWSER_LIBRARY_PATH,
  DEFAULT_PROJECT_NAME,
  SAMPLE_PROJECT_PATH,
} from '../constants.ts';
import type { Section } from '../constants.ts';
import { DialogQueue } from './dialogs.ts';
import { suggestProjectName } from './names.ts';
import { plural } from '../words.ts';
import { snapshotIsNewer } from '../persistence/recovery.ts';
import { AI_KEY_SERVICE, credentialStoreFor, SecretKeeper } from './secrets.ts';
import type { CredentialStore } from './secrets.ts';
import { failureMessage } from '../platform/failures.ts';
import { isDangerMessage, isToastMessage, toastLifetime, withToast } from '../state/status.ts';


/** A document read from a file, ready to open, and what the author must be told about it. */
export interface LoadedDocument {
  document: TourDocument;
  notices: string[];
}

/** The document and UI slices seen together, with the undo and redo availability. */
export type SessionState = Omit<DocumentSlice, 'history'> & UiSlice & { canUndo: boolean; canRedo: boolean };

export interface SessionOptions {
  host: OrivexHostBridge | null;
  /** The web view's local storage (null when unavailable). */
  storage: Storage | null;
  dialogs?: DialogQueue;
  credentials?: CredentialStore;
  /** Offers a text file to the author (browser mode); replaced in tests. */
  offerFile?: (fileName: string, text: string) => Promise<void>;
  /** Pause used to let a failure message show before the window closes. */
  exitDelayMs?: number;
}

export class EditorSession {
  readonly host: OrivexHostBridge | null;
  readonly commands: HostCommands | null;
  readonly dialogs: DialogQueue;
  readonly credentials: CredentialStore;
  /** Keys found in documents: in the credential store, or in memory until the store accepts them. */
  readonly secrets: SecretKeeper;
  readonly storage: Storage | null;
  /** Project folders through the host, or the browser's storage: chosen once, here. */
  readonly persistence: Persistence;
  /** Save, open, new project, preview and export run one at a time. */
  readonly runner: ExclusiveRunner;
  /** The update installer (desktop only). */
  readonly updates: Updates | null;
  private readonly exitDelayMs: number;
  /** The document, where it is saved, unsaved changes and undo history. */
  readonly documents: Store<DocumentSlice>;
  /** What the author looks at and what the workspace reports. */
  readonly ui: Store<UiSlice>;
  /** The panorama view's direction: changes often, so it has a store of its own. */
  readonly camera = new Store<ViewState>({ yaw: 0, pitch: 0, fov: 75 });
  private snapshot: { documents: DocumentSlice; ui: UiSlice; state: SessionState } | null = null;
  private autosaveTimer: ReturnType<typeof setTimeout> | null = null;
  private nextToastId = 1;
  private closing = false;

  constructor(options: SessionOptions) {
    this.host = options.host;
    const hostPersistence = options.host ? new HostPersistence(options.host) : null;
    this.commands = hostPersistence?.commands ?? null;
    this.dialogs = options.dialogs ?? new DialogQueue();
    this.credentials = options.credentials ?? credentialStoreFor(options.host, options.storage);
    this.secrets = new SecretKeeper(this.credentials);
    this.storage = options.storage;
    this.exitDelayMs = options.exitDelayMs ?? 1500;
    this.persistence =
      hostPersistence ??
      new BrowserPersistence(
        options.storage,
        options.offerFile ?? ((name, text) => offerTextFile(name, text, 'VR Tour project', 'application/json', '.json')),
      );
    this.runner = new ExclusiveRunner((busy) => this.set({ busy }));
    const sample = normalizeTourDocument(createSampleTour());
    this.documents = new Store(openedSlice(sample, SAMPLE_PROJECT_PATH));
    this.ui = new Store<UiSlice>(initialUi(startScene(sample)?.id ?? null));
    this.ui.set({ browserProject: this.persistence.keptProjectInfo() });
    this.updates = options.host ? new Updates(options.host, this.ui, this.setStatus) : null;
    this.documents.subscribe(() => this.scheduleSnapshot());
    let shown = this.documents.get();
    this.documents.subscribe(() => {
      const next = this.documents.get();
      releaseDroppedObjectUrls(shown, next);
      shown = next;
    });
  }

  get hasHost(): boolean {
    return this.host !== null;
  }

  // ---------------------------------------------------------------------------------------------
  // State plumbing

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

  private get state(): SessionState {
    return this.getState();
  }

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
  protected set(patch: Partial<Omit<SessionState, 'canUndo' | 'canRedo'>>): void {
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
  private outsideChanged(): void {
    this.ui.set({ outsideRevision: this.ui.get().outsideRevision + 1 });
  }

  /** Reports one line; most lines also show as a toast. */
  setStatus = (message: string): void => {
    if (!isToastMessage(message)) {
      this.set({ status: message });
      return;
    }
    const toast: Toast = { id: this.nextToastId++, text: message, danger: isDangerMessage(message) };
    this.set({ status: message, toasts: withToast(this.state.toasts, toast) });
    setTimeout(() => this.dismissToast(toast.id), toastLifetime(message));
  };

  dismissToast = (id: number): void => {
    if (!this.state.toasts.some((t) => t.id === id)) return;
    this.set({ toasts: this.state.toasts.filter((t) => t.id !== id) });
  };

  setSection = (section: Section): void => this.set({ section });
  setCamera = (camera: ViewState): void => {
    this.camera.set(camera);
  };
  setProgress = (progress: ImportProgress | null): void => this.set({ progress });
  setActiveScene = (sceneId: string | null): void => this.set({ activeSceneId: sceneId, selectedHotspotId: null });
  selectHotspot = (hotspotId: string | null): void => this.set({ selectedHotspotId: hotspotId });
  selectFloorplan = (floorplanId: string | null): void => this.set({ selectedFloorplanId: floorplanId });
  setProjectPath = (path: string): void => this.set({ projectPath: path });

  /** The scene shown in the panorama view: the active one while it exists, else the start scene. */
  activeScene() {
    return activeSceneOf(this.state.document, this.state.activeSceneId);
  }

  // ---------------------------------------------------------------------------------------------
  // Commit, undo and redo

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

  // ---------------------------------------------------------------------------------------------
  // Opening documents

  /** Makes a document current: a fresh start with its start scene, no selection, clean, no history. */
  openDocument = (document: TourDocument, path: string): void => {
    this.documents.set(openedSlice(document, path));
    this.set({
      activeSceneId: startScene(document)?.id ?? null,
      selectedHotspotId: null,
      selectedFloorplanId: null,
      placement: null,
      arrivalPick: null,
      section: 'scenes',
    });
    void this.refreshAiBotKey(document);
  };

  /** Reads a project file (or snapshot), repaired and with its asset files attached. */
  async loadProjectFile(path: string): Promise<LoadedDocument> {
    return this.loadText(await this.persistence.readProject(path));
  }

  /** A read project text as a document; a secret it held in clear is written out of the file at once. */
  private async loadText(file: ProjectText): Promise<LoadedDocument> {
    const read = await this.readDocumentText(file.text);
    const document = this.persistence.attachFiles(read.document, file.path);
    if (read.secretsStored) await file.rewrite(document).catch(() => undefined);
    return { document, notices: read.notices };
  }

  /** Parses and repairs a project text and moves the secrets it carries into the credential store. */
  private async readDocumentText(text: string): Promise<LoadedDocument & { secretsStored: boolean }> {
    const parsed = parseTourDocument(text);
    if (!parsed.ok) throw new Error(parsed.error);
    const secrets = await this.secrets.keep(parsed.document, parsed.secrets);
    const repaired = repairTourDocument(parsed.document);
    return {
      document: repaired.document,
      secretsStored: secrets.found && secrets.stored,
      notices: [...repaired.problems, ...secrets.notices],
    };
  }

  /** Reports what the author must know about a document just opened. */
  private tell(notices: string[]): void {
    for (const notice of notices) this.setStatus(notice);
  }

  /** The document checks, with the assistant's key as the session holds it. */
  validate(document: TourDocument = this.state.document): string[] {
    return validateTourDocument(document, { aiBotApiKey: this.aiBotApiKey ?? document.aiBot?.apiKey });
  }

  private aiBotApiKey: string | undefined;

  /** Reads the assistant's key of the open document (for the checks); called again after the key changes. */
  async refreshAiBotKey(document: TourDocument): Promise<void> {
    try {
      this.aiBotApiKey = (await this.secrets.get(AI_KEY_SERVICE, document.id)) ?? undefined;
    } catch {
      this.aiBotApiKey = undefined;
    }
    this.outsideChanged();
  }

  /**
   * Start-up: resume the newest project (or the project kept in the browser) and check for a crash.
   * The workspace waits for the resume to decide, so the sample never shows in place of the author's
   * project; the crash check comes after, as it may ask through a dialog of the workspace.
   */
  async start(): Promise<void> {
    let resumed: { path: string; document: TourDocument } | null;
    try {
      resumed = await this.resume();
    } finally {
      this.set({ starting: false });
    }
    if (resumed) await this.recoveryCheck(resumed.path, resumed.document);
  }

  /** Opens the project to resume, if there is one that reads; null leaves the sample open. */
  private async resume(): Promise<{ path: string; document: TourDocument } | null> {
    let projects: ProjectSummary[];
    try {
      projects = await this.persistence.listProjects();
    } catch {
      return null;
    }
    this.set({ projects });
    const path = this.persistence.resumePath(projects);
    if (!path) return null;
    let loaded: LoadedDocument;
    try {
      loaded = await this.loadProjectFile(path);
    } catch {
      return null;
    }
    this.openDocument(loaded.document, path);
    this.setStatus(`Resumed ${loaded.document.name}`);
    this.tell(loaded.notices);
    return { path, document: loaded.document };
  }

  /** Toolbar "Open": the native dialog with the host. */
  openWithDialog = async (): Promise<void> => {
    if (!this.host) return;
    if (!(await this.confirmDiscard('Open a project and discard changes'))) return;
    let path: string | null;
    try {
      path = await this.host.dialog.openFile({ title: 'Open project', filters: [{ name: 'VR Tour project', extensions: ['json'] }] });
    } catch (error) {
      this.setStatus(failureMessage(error, 'Could not open project file', true));
      return;
    }
    if (!path) return;
    await this.openPath(path);
  };

  /** Project browser entry. */
  openProject = async (path: string): Promise<void> => {
    if (!(await this.confirmDiscard('Open a project and discard changes'))) return;
    await this.openPath(path);
  };

  private async openPath(path: string): Promise<void> {
    const opened = await this.runner.run(async () => {
      this.setStatus('Opening project...');
      try {
        const loaded = await this.loadProjectFile(path);
        this.openDocument(loaded.document, path);
        this.setStatus(`Opened ${loaded.document.name}`);
        this.tell(loaded.notices);
        return loaded.document;
      } catch (error) {
        this.setStatus(failureMessage(error, 'Could not open project file', true));
        return null;
      }
    });
    if (opened?.value) await this.recoveryCheck(path, opened.value);
  }

  /** Browser mode "Open": a chosen .json file becomes the browser project. */
  openBrowserFile = async (file: File): Promise<void> => {
    if (this.state.busy) return;
    if (!(await this.confirmDiscard('Open a project and discard changes'))) return;
    try {
      const { document: repaired, notices } = await this.readDocumentText(await file.text());
      await this.persistence.rewriteProject(file.name, repaired);
      await this.refreshProjects();
      this.openDocument(repaired, file.name);
      this.setStatus(`Opened ${repaired.name}`);
      this.tell(notices);
      await this.recoveryCheck(file.name, repaired);
    } catch (error) {
      this.setStatus(failureMessage(error, 'Could not open project file', true));
    }
  };

  /** Browser library card "Open saved". */
  openBrowserProject = async (): Promise<void> => {
    if (!(await this.confirmDiscard('Open a project and discard changes'))) return;
    let stored: TourDocument;
    try {
      stored = (await this.loadProjectFile(BROWSER_LIBRARY_PATH)).document;
    } catch {
      this.setStatus('Could not open the saved browser project');
      return;
    }
    this.openDocument(stored, BROWSER_LIBRARY_PATH);
    this.setStatus(`Opened ${stored.name}`);
    await this.recoveryCheck(BROWSER_LIBRARY_PATH, stored);
  };

  loadDemo = async (): Promise<void> => {
    if (!(await this.confirmDiscard('Load the demo project and discard changes'))) return;
    this.openDocument(normalizeTourDocument(createSampleTour()), SAMPLE_PROJECT_PATH);
    this.setStatus('Demo project loaded');
  };

  newProject = async (): Promise<void> => {
    if (this.state.busy) return;
    if (!(await this.confirmDiscard('Create a new project and discard changes'))) return;
    const names = this.state.projects.map((p) => p.name);
    const suggestion = suggestProjectName(names);
    const value = await this.dialogs.prompt(
      'New project',
      {
        label: 'Project name',
        suggestion,
        problem: (v) => (names.includes(v) ? 'A project with this name already exists' : null),
      },
      'Create',
    );
    if (value === null) return;
    const name = value.trim() || DEFAULT_PROJECT_NAME;
    const document = createTourDocument(name);
    const created = await this.runner.run(async () => {
      try {
        this.openDocument(document, await this.persistence.createProject(name, document));
        await this.refreshProjects();
        return true;
      } catch (error) {
        this.setStatus(failureMessage(error, 'Could not create project folder', true));
        return false;
      }
    });
    if (created?.value) this.setStatus('New project created');
  };

  deleteProject = async (project: ProjectSummary): Promise<void> => {
    const n = project.sceneCount;
    const confirmed = await this.dialogs.confirm(
      'Delete project?',
      `Delete "${project.name}" and all its ${n} ${plural(n, 'scene')}? This removes the project folder from disk and cannot be undone.`,
      'Delete',
      'danger',
    );
    if (!confirmed) return;
    try {
      await this.persistence.deleteProject(project.path);
      await this.refreshProjects();
      if (project.path === this.state.projectPath) {
        this.openDocument(createTourDocument(DEFAULT_PROJECT_NAME), SAMPLE_PROJECT_PATH);
      }
      this.setStatus(`Deleted ${project.name}`);
    } catch (error) {
      this.setStatus(failureMessage(error, 'Could not delete project', true));
    }
  };

  /** Reads the list of projects (and what the browser keeps) again. */
  refreshProjects = async (): Promise<void> => {
    this.refreshKeptProject();
    try {
      this.set({ projects: await this.persistence.listProjects() });
    } catch {
      // The list keeps its last known entries.
    }
  };

  // ---------------------------------------------------------------------------------------------
  // Saving

  /** Writes the document to its project file (or the browser's storage and a download). True when saved. */
  save = async (): Promise<boolean> => {
    const saved = await this.runner.run(() => this.saveNow());
    return saved?.value ?? false;
  };

  private async saveNow(): Promise<boolean> {
    this.setStatus('Saving project...');
    // Keys the credential store refused when the document was read get another chance; they are never
    // part of the written text.
    await this.secrets.retry();
    const before = this.state.document;
    const oldPath = this.state.projectPath;
    try {
      // The sample has no file of its own: saving it makes a new managed project first.
      const folder = await this.ensureProjectFolder();
      const saving = folder === oldPath ? before : this.state.document;
      const stamped = stampedForSaving(saving);
      const { path, message } = await this.persistence.saveProject(folder, stamped);
      // Edits made while the file was written stay, and keep the session dirty.
      const editedMeanwhile = this.state.document !== saving;
      this.set({
        document: editedMeanwhile ? this.state.document : stamped,
        projectPath: path,
        dirty: editedMeanwhile,
      });
      this.setStatus(message);
      await this.refreshProjects();
      if (!editedMeanwhile) {
        await this.deleteSnapshot(path);
        if (oldPath !== path) await this.deleteSnapshot(oldPath);
      }
      return true;
    } catch (error) {
      // Closing the browser's save picker is a choice, not a failure.
      const cancelled = error instanceof Error && error.name === 'AbortError';
      this.setStatus(cancelled ? 'Save cancelled' : failureMessage(error, 'Save failed', true));
      return false;
    }
  }

  /**
   * With the host, the built-in sample has no folder on disk: before anything is stored for it (a save,
   * an imported file), it becomes a managed project of its own — a new project folder, a new document
   * id, the media it holds only in memory written into the folder, and its project file saved. Answers
   * the project path to store files for. Throws the host's refusal.
   */
  ensureProjectFolder = (): Promise<string> => {
    if (!this.persistence.needsFolder(this.state.projectPath)) return Promise.resolve(this.state.projectPath);
    // Two imports started together make one project.
    this.adopting ??= this.adoptSample().finally(() => {
      this.adopting = null;
    });
    return this.adopting;
  };

  private adopting: Promise<string> | null = null;

  private async adoptSample(): Promise<string> {
    const before = this.state.document;
    const { path, adopt } = await this.persistence.makeFolder(before, before.name || DEFAULT_PROJECT_NAME);
    const saved = touchDocument(adopt(before));
    await this.persistence.rewriteProject(path, saved);
    // Undo steps and edits made meanwhile belong to the new project as well.
    const history = this.documents.get().history;
    this.documents.set({ history: { ...history, undo: history.undo.map(adopt), redo: history.redo.map(adopt) } });
    const editedMeanwhile = this.state.document !== before;
    this.set({ document: editedMeanwhile ? adopt(this.state.document) : saved, projectPath: path, dirty: editedMeanwhile });
    await this.refreshProjects();
    return path;
  }

  /**
   * Keeps the publication record (never its owner key) in the document: not an edit the author made,
   * so no undo step and no new edit time, but unsaved until the next save.
   */
  setPublishRecord = (record: PublishRecord): void => {
    const { ownerKey: _ownerKey, ...kept } = record;
    this.set({ document: { ...this.state.document, publish: kept }, dirty: true });
  };

  /** Marks the current document as saved (after an export wrote it). */
  markSaved(document: TourDocument): void {
    this.set({ document, dirty: false });
  }

  // ---------------------------------------------------------------------------------------------
  // Unsaved changes and recovery snapshots

  /** True when the author may go ahead with an action that replaces the document. */
  confirmDiscard = async (action: string): Promise<boolean> => {
    if (!this.state.dirty) return true;
    const answer = await this.dialogs.ask({
      title: 'Unsaved changes',
      message: `You have unsaved changes. ${action}?`,
      buttons: [
        { id: 'cancel', label: 'Cancel' },
        { id: 'continue', label: 'Continue', tone: 'primary' },
      ],
      cancelId: 'cancel',
      icon: 'warning',
    });
    if (answer.id !== 'continue') return false;
    await this.deleteSnapshot(this.state.projectPath);
    return true;
  };

  private scheduleSnapshot(): void {
    if (this.autosaveTimer !== null) {
      clearTimeout(this.autosaveTimer);
      this.autosaveTimer = null;
    }
    if (!this.state.dirty) return;
    this.autosaveTimer = setTimeout(() => {
      this.autosaveTimer = null;
      void this.writeSnapshot();
    }, AUTOSAVE_DELAY_MS);
  }

  /** Writes the recovery snapshot of the current document now; failures are ignored. */
  async writeSnapshot(): Promise<void> {
    const path = this.state.projectPath;
    const document = this.state.document;
    try {
      await this.persistence.writeSnapshot(path, document);
      if (!this.state.dirty) await this.deleteSnapshot(path);
    } catch {
      // Snapshot writes never report anything.
    }
  }

  async readSnapshot(path: string): Promise<TourDocument | null> {
    try {
      const file = await this.persistence.readSnapshot(path);
      return file && (await this.loadText(file)).document;
    } catch {
      return null;
    }
  }

  async deleteSnapshot(path: string): Promise<void> {
    try {
      await this.persistence.deleteSnapshot(path);
    } catch {
      // Snapshot deletes never report anything.
    }
  }

  /** After opening `path` with `loaded`: offer a newer snapshot, drop a stale one. */
  async recoveryCheck(path: string, loaded: TourDocument): Promise<void> {
    const snapshot = await this.readSnapshot(path);
    if (!snapshot) return;
    if (!snapshotIsNewer(snapshot.updatedAt, loaded.updatedAt)) {
      await this.deleteSnapshot(path);
      return;
    }
    const when = new Date(snapshot.updatedAt).toLocaleString();
    const answer = await this.dialogs.ask({
      title: 'Recover unsaved changes?',
      message: `Orivex Studio closed before your latest changes to "${loaded.name}" were saved (last edited ${when}). Restore them?`,
      buttons: [
        { id: 'discard', label: 'Discard' },
        { id: 'restore', label: 'Restore changes', tone: 'primary' },
      ],
      // Escape or a click beside the dialog decides nothing: the snapshot stays for the next start.
      cancelId: 'later',
      icon: 'warning',
    });
    if (answer.id === 'discard') await this.deleteSnapshot(path);
    if (answer.id !== 'restore') return;
    this.set({
      document: snapshot,
      activeSceneId: startScene(snapshot)?.id ?? null,
      selectedHotspotId: null,
      dirty: true,
    });
    this.setStatus('Restored unsaved changes - save to keep them');
  }

  /** True while no save, open, preview, export or import is running. */
  private isIdle(): boolean {
    return !this.state.busy && this.state.progress === null;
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

  /**
   * The window asks to close (desktop): close at once when clean, else ask what to do. Running work (an
   * export writing its package, an import copying files) is never cut short: closing waits for it.
   */
  handleCloseRequest = async (): Promise<void> => {
    const host = this.host;
    if (!host) return;
    // A second close request while the first is being handled changes nothing.
    if (this.closing) return;
    this.closing = true;
    try {
      if (!this.state.dirty) await this.whenIdle();
      if (!this.state.dirty) {
        await host.window.close();
        return;
      }
      const answer = await this.dialogs.ask({
        title: 'Save changes before closing?',
        message: "You have unsaved changes. If you close now without saving, they'll be lost.",
        buttons: [
          { id: 'cancel', label: 'Cancel' },
          { id: 'discard', label: "Don't save", tone: 'danger' },
          { id: 'save', label: 'Save and close', tone: 'primary' },
        ],
        cancelId: 'cancel',
        focusId: 'cancel',
        icon: 'warning',
      });
      if (answer.id === 'cancel') return;
      await this.whenIdle();
      if (answer.id === 'discard') {
        await this.deleteSnapshot(this.state.projectPath);
      } else if (!(await this.save())) {
        // Keep the latest edits in the snapshot so the next start offers them, then let the message show.
        await this.writeSnapshot();
        await new Promise((resolve) => setTimeout(resolve, this.exitDelayMs));
      }
      await host.process.exit(0);
    } finally {
      this.closing = false;
    }
  };

  /** Shows the project the browser keeps (its name and scene count) on the Projects page. */
  private refreshKeptProject(): void {
    this.set({ browserProject: this.persistence.keptProjectInfo() });
  }

  // ---------------------------------------------------------------------------------------------
  // Onboarding flags, per document id

  onboarding(documentId = this.state.document.id): OnboardingFlags {
    return readOnboarding(this.storage, documentId);
  }

  setOnboardingFlag(flag: keyof OnboardingFlags, documentId = this.state.document.id): void {
    markOnboarding(this.storage, documentId, flag);
    this.outsideChanged();
  }

  // ---------------------------------------------------------------------------------------------

  /** Stops timers (tests and page unload). */
  dispose(): void {
    if (this.autosaveTimer !== null) clearTimeout(this.autosaveTimer);
    this.autosaveTimer = null;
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
