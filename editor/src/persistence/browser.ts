// The plain-browser fallback: one project kept in the browser's storage, saved copies offered as
// downloads, and recovery snapshots in storage too.

import type { TourDocument } from '../model.ts';
import { parseTourDocument, normalizeTourDocument } from '../model.ts';
import { projectFileName } from './fileName.ts';
import { BROWSER_LIBRARY_PATH, BROWSER_PROJECT_KEY, BROWSER_RECOVERY_PREFIX, SAMPLE_PROJECT_PATH } from '../constants.ts';
import { serializeDocument } from './documentText.ts';
import type { Persistence, ProjectText } from './persistence.ts';
import { readFileAsBase64 } from '../import/importFile.ts';
import { isHostFile } from '../import/picked.ts';
import type { PickedFile } from '../import/picked.ts';
import { safeStoredName } from '../import/kinds.ts';

/** Local-storage key of the path the browser project was last saved under. */
export const BROWSER_PROJECT_PATH_KEY = 'vrt-editor-browser-project-path';

export class BrowserPersistence implements Persistence {
  readonly desktop = false;

  constructor(
    private readonly storage: Storage | null,
    /** Offers a text file to the author. */
    private readonly offerFile: (fileName: string, text: string) => Promise<void>,
  ) {}

  async listProjects() {
    return [];
  }

  resumePath(): string | null {
    if (!this.keptText()) return null;
    return this.storage?.getItem(BROWSER_PROJECT_PATH_KEY) || BROWSER_LIBRARY_PATH;
  }

  /** The browser keeps one project, whatever its path. */
  async readProject(path: string): Promise<ProjectText> {
    const text = this.keptText();
    if (!text) throw new Error('Could not open the saved browser project');
    return { path, text, rewrite: (document) => this.rewriteProject(path, document) };
  }

  attachFiles(document: TourDocument): TourDocument {
    return document;
  }

  async saveProject(_path: string, document: TourDocument) {
    const fileName = projectFileName(document.name);
    this.keep(document, fileName);
    await this.offerFile(fileName, serializeDocument(document, true));
    return { path: fileName, message: `Saved local file ${fileName}` };
  }

  async rewriteProject(path: string, document: TourDocument): Promise<void> {
    this.keep(document, path);
  }

  needsFolder(): boolean {
    return false;
  }

  async makeFolder(): Promise<never> {
    throw new Error('This needs the desktop app');
  }

  async createProject(): Promise<string> {
    return SAMPLE_PROJECT_PATH;
  }

  async deleteProject(): Promise<void> {
    throw new Error('This needs the desktop app');
  }

  async writeSnapshot(path: string, document: TourDocument): Promise<void> {
    if (!this.storage || path === SAMPLE_PROJECT_PATH) return;
    try {
      this.storage.setItem(BROWSER_RECOVERY_PREFIX + path, serializeDocument(document, true));
    } catch {
      // Full storage: no snapshot.
    }
  }

  async readSnapshot(path: string): Promise<ProjectText | null> {
    const text = this.storage?.getItem(BROWSER_RECOVERY_PREFIX + path);
    return text ? { path, text, rewrite: (document) => this.writeSnapshot(path, document) } : null;
  }

  async deleteSnapshot(path: string): Promise<void> {
    this.storage?.removeItem(BROWSER_RECOVERY_PREFIX + path);
  }

  /** Nothing to remove: the bytes live only in the record the editor drops. */
  async discardFile(): Promise<void> {}

  /** The browser keeps the bytes in the document itself. */
  async storeFile(file: PickedFile, _projectPath: string, storedName: string) {
    // Only the desktop window picks files by token; here every picked file is the page's own.
    if (isHostFile(file)) throw new Error('Could not read file');
    return {
      dataUrl: `data:${file.type || 'application/octet-stream'};base64,${await readFileAsBase64(file)}`,
      relativePath: `assets/${safeStoredName(storedName)}`,
      sizeBytes: file.size,
    };
  }

  keptProjectInfo() {
    const text = this.keptText();
    if (!text) return null;
    const parsed = parseTourDocument(text);
    if (!parsed.ok) return null;
    const document = normalizeTourDocument(parsed.document);
    return { name: document.name, sceneCount: document.scenes.length };
  }

  /** Keeps the document in the browser's storage; a full storage is ignored (the download still happens). */
  keep(document: TourDocument, path: string): boolean {
    if (!this.storage) return false;
    try {
      this.storage.setItem(BROWSER_PROJECT_KEY, serializeDocument(document, true));
      this.storage.setItem(BROWSER_PROJECT_PATH_KEY, path);
      return true;
    } catch {
      return false;
    }
  }

  private keptText(): string | null {
    try {
      return this.storage?.getItem(BROWSER_PROJECT_KEY) || null;
    } catch {
      return null;
    }
  }
}
