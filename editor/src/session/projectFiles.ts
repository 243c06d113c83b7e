// The project files behind the open document: opening, resuming, new and deleted projects, saving,
// the built-in sample becoming a project of its own, recovery snapshots of unsaved work, and closing
// the window without losing it.

import type { OrivexHostBridge } from '../../host/bridge.ts';
import type { PublishRecord, TourDocument } from '../model.ts';
import { createSampleTour, createTourDocument, normalizeTourDocument, parseTourDocument, repairTourDocument, startScene, touchDocument } from '../model.ts';
import { BROWSER_LIBRARY_PATH, DEFAULT_PROJECT_NAME, AUTOSAVE_DELAY_MS, SAMPLE_PROJECT_PATH } from '../constants.ts';
import type { Persistence, ProjectText } from '../persistence/persistence.ts';
import { snapshotIsNewer } from '../persistence/recovery.ts';
import type { ProjectSummary } from '../platform/commands.ts';
import { failureMessage } from '../platform/failures.ts';
import { stampedForSaving } from '../state/documentSlice.ts';
import { plural } from '../words.ts';
import type { DialogQueue } from './dialogs.ts';
import type { DocumentEditing } from './editing.ts';
import { suggestProjectName } from './names.ts';
import { ExclusiveRunner } from './runner.ts';
import type { SecretKeeper } from './secrets.ts';

/** A document read from a file, ready to open, and what the author must be told about it. */
export interface LoadedDocument {
  document: TourDocument;
  notices: string[];
}

export interface ProjectFilesOptions {
  host: OrivexHostBridge | null;
  persistence: Persistence;
  dialogs: DialogQueue;
  /** Where keys found in a document go. */
  secrets: SecretKeeper;
  /** Pause used to let a failure message show before the window closes. */
  exitDelayMs: number;
}

export class ProjectFiles {
  /** Project folders through the host, or the browser's storage: chosen once, by the session. */
  readonly persistence: Persistence;
  /** Save, open, new project, preview and export run one at a time. */
  readonly runner: ExclusiveRunner;
  private readonly host: OrivexHostBridge | null;
  private readonly dialogs: DialogQueue;
  private readonly secrets: SecretKeeper;
  private readonly exitDelayMs: number;
  private autosaveTimer: ReturnType<typeof setTimeout> | null = null;
  private closing = false;

  constructor(
    private readonly editing: DocumentEditing,
    options: ProjectFilesOptions,
  ) {
    this.host = options.host;
    this.persistence = options.persistence;
    this.dialogs = options.dialogs;
    this.secrets = options.secrets;
    this.exitDelayMs = options.exitDelayMs;
    this.runner = new ExclusiveRunner((busy) => editing.patch({ busy }));
    editing.ui.set({ browserProject: this.persistence.keptProjectInfo() });
    editing.documents.subscribe(() => this.scheduleSnapshot());
  }

  private get state() {
    return this.editing.getState();
  }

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
    for (const notice of notices) this.editing.setStatus(notice);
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
      this.editing.patch({ starting: false });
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
    this.editing.patch({ projects });
    const path = this.persistence.resumePath(projects);
    if (!path) return null;
    let loaded: LoadedDocument;
    try {
      loaded = await this.loadProjectFile(path);
    } catch {
      return null;
    }
    this.editing.openDocument(loaded.document, path);
    this.editing.setStatus(`Resumed ${loaded.document.name}`);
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
      this.editing.setStatus(failureMessage(error, 'Could not open project file', true));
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
      this.editing.setStatus('Opening project...');
      try {
        const loaded = await this.loadProjectFile(path);
        this.editing.openDocument(loaded.document, path);
        this.editing.setStatus(`Opened ${loaded.document.name}`);
        this.tell(loaded.notices);
        return loaded.document;
      } catch (error) {
        this.editing.setStatus(failureMessage(error, 'Could not open project file', true));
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
      this.editing.openDocument(repaired, file.name);
      this.editing.setStatus(`Opened ${repaired.name}`);
      this.tell(notices);
      await this.recoveryCheck(file.name, repaired);
    } catch (error) {
      this.editing.setStatus(failureMessage(error, 'Could not open project file', true));
    }
  };

  /** Browser library card "Open saved". */
  openBrowserProject = async (): Promise<void> => {
    if (!(await this.confirmDiscard('Open a project and discard changes'))) return;
    let stored: TourDocument;
    try {
      stored = (await this.loadProjectFile(BROWSER_LIBRARY_PATH)).document;
    } catch {
      this.editing.setStatus('Could not open the saved browser project');
      return;
    }
    this.editing.openDocument(stored, BROWSER_LIBRARY_PATH);
    this.editing.setStatus(`Opened ${stored.name}`);
    await this.recoveryCheck(BROWSER_LIBRARY_PATH, stored);
  };

  loadDemo = async (): Promise<void> => {
    if (!(await this.confirmDiscard('Load the demo project and discard changes'))) return;
    this.editing.openDocument(normalizeTourDocument(createSampleTour()), SAMPLE_PROJECT_PATH);
    this.editing.setStatus('Demo project loaded');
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
        this.editing.openDocument(document, await this.persistence.createProject(name, document));
        await this.refreshProjects();
        return true;
      } catch (error) {
        this.editing.setStatus(failureMessage(error, 'Could not create project folder', true));
        return false;
      }
    });
    if (created?.value) this.editing.setStatus('New project created');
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
        this.editing.openDocument(createTourDocument(DEFAULT_PROJECT_NAME), SAMPLE_PROJECT_PATH);
      }
      this.editing.setStatus(`Deleted ${project.name}`);
    } catch (error) {
      this.editing.setStatus(failureMessage(error, 'Could not delete project', true));
    }
  };

  /** Reads the list of projects (and what the browser keeps) again. */
  refreshProjects = async (): Promise<void> => {
    this.refreshKeptProject();
    try {
      this.editing.patch({ projects: await this.persistence.listProjects() });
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
    this.editing.setStatus('Saving project...');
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
      this.editing.patch({
        document: editedMeanwhile ? this.state.document : stamped,
        projectPath: path,
        dirty: editedMeanwhile,
      });
      this.editing.setStatus(message);
      await this.refreshProjects();
      if (!editedMeanwhile) {
        await this.deleteSnapshot(path);
        if (oldPath !== path) await this.deleteSnapshot(oldPath);
      }
      return true;
    } catch (error) {
      // Closing the browser's save picker is a choice, not a failure.
      const cancelled = error instanceof Error && error.name === 'AbortError';
      this.editing.setStatus(cancelled ? 'Save cancelled' : failureMessage(error, 'Save failed', true));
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
    const history = this.editing.documents.get().history;
    this.editing.documents.set({ history: { ...history, undo: history.undo.map(adopt), redo: history.redo.map(adopt) } });
    const editedMeanwhile = this.state.document !== before;
    this.editing.patch({ document: editedMeanwhile ? adopt(this.state.document) : saved, projectPath: path, dirty: editedMeanwhile });
    await this.refreshProjects();
    return path;
  }

  /**
   * Keeps the publication record (never its owner key) in the document: not an edit the author made,
   * so no undo step and no new edit time, but unsaved until the next save.
   */
  setPublishRecord = (record: PublishRecord): void => {
    const { ownerKey: _ownerKey, ...kept } = record;
    this.editing.patch({ document: { ...this.state.document, publish: kept }, dirty: true });
  };

  /** Marks the current document as saved (after an export wrote it). */
  markSaved(document: TourDocument): void {
    this.editing.patch({ document, dirty: false });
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
    this.editing.patch({
      document: snapshot,
      activeSceneId: startScene(snapshot)?.id ?? null,
      selectedHotspotId: null,
      dirty: true,
    });
    this.editing.setStatus('Restored unsaved changes - save to keep them');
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
      if (!this.state.dirty) await this.editing.whenIdle();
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
      await this.editing.whenIdle();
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
    this.editing.patch({ browserProject: this.persistence.keptProjectInfo() });
  }

  /** Stops the snapshot timer (tests and page unload). */
  dispose(): void {
    if (this.autosaveTimer !== null) clearTimeout(this.autosaveTimer);
    this.autosaveTimer = null;
  }
}
