// Projects in folders on disk, written and read by the desktop host.

import type { OrivexHostBridge } from '../../host/bridge.ts';
import type { TourDocument } from '../model.ts';
import { newEntityId } from '../model.ts';
import { hostCommands } from '../platform/commands.ts';
import type { HostCommands } from '../platform/commands.ts';
import { SAMPLE_PROJECT_PATH } from '../constants.ts';
import { attachAssetFiles, serializeDocument } from './documentText.ts';
import { storeInlineAssets, withStoredAssets } from './inlineAssets.ts';
import { recoveryPathFor } from './recovery.ts';
import type { Persistence, ProjectText } from './persistence.ts';
import { readFileAsBase64 } from '../import/importFile.ts';
import type { ImportedFile } from '../import/importFile.ts';
import { isHostFile } from '../import/picked.ts';
import type { PickedFile } from '../import/picked.ts';

export class HostPersistence implements Persistence {
  readonly desktop = true;
  readonly commands: HostCommands;

  constructor(private readonly host: OrivexHostBridge) {
    this.commands = hostCommands(host);
  }

  listProjects() {
    return this.commands.listProjects();
  }

  resumePath(projects: readonly { path: string }[]): string | null {
    return projects[0]?.path ?? null;
  }

  async readProject(path: string): Promise<ProjectText> {
    const file = await this.commands.loadProjectFile(path);
    const read = file.path || path;
    return { path: read, text: file.contents, rewrite: (document) => this.rewriteProject(read, document) };
  }

  attachFiles(document: TourDocument, path: string): TourDocument {
    return attachAssetFiles(document, path, (p) => this.host.convertFileSrc(p));
  }

  async saveProject(path: string, document: TourDocument) {
    const written = await this.commands.saveProjectFile(path, serializeDocument(document));
    return { path, message: `Saved to ${written.path}` };
  }

  async rewriteProject(path: string, document: TourDocument): Promise<void> {
    await this.commands.saveProjectFile(path, serializeDocument(document));
  }

  /** The built-in sample has no folder on disk. */
  needsFolder(path: string): boolean {
    return path === SAMPLE_PROJECT_PATH;
  }

  /** A new folder, a new document id, and the media the document holds only in memory written into the folder. */
  async makeFolder(document: TourDocument, name: string) {
    const path = await this.commands.createProjectFolder(name);
    if (!path) throw new Error('Could not create project folder');
    const stored = await storeInlineAssets(document, path, this.commands);
    const id = newEntityId('project');
    return { path, adopt: (next: TourDocument) => withStoredAssets({ ...next, id }, stored) };
  }

  async createProject(name: string, document: TourDocument): Promise<string> {
    const path = await this.commands.createProjectFolder(name);
    if (!path) throw new Error('Could not create project folder');
    await this.commands.saveProjectFile(path, serializeDocument(document));
    return path;
  }

  async deleteProject(path: string): Promise<void> {
    await this.commands.deleteProjectFolder(path);
  }

  async writeSnapshot(path: string, document: TourDocument): Promise<void> {
    const recoveryPath = recoveryPathFor(path);
    if (recoveryPath) await this.commands.saveProjectFile(recoveryPath, serializeDocument(document));
  }

  async readSnapshot(path: string): Promise<ProjectText | null> {
    const recoveryPath = recoveryPathFor(path);
    return recoveryPath ? this.readProject(recoveryPath) : null;
  }

  async deleteSnapshot(path: string): Promise<void> {
    const recoveryPath = recoveryPathFor(path);
    if (recoveryPath) await this.commands.deleteRecoveryFile(recoveryPath);
  }

  /**
   * A file picked in the host's dialog is copied by the host; a file the page holds is streamed to the
   * host where the window can (no Base64, no copy in memory), else sent as Base64.
   */
  async storeFile(file: PickedFile, projectPath: string, storedName: string, onProgress?: (written: number) => void) {
    const saved = await this.sendFile(file, projectPath, storedName, onProgress);
    return {
      filePath: saved.absolutePath,
      relativePath: saved.relativePath,
      sizeBytes: saved.sizeBytes,
      url: this.host.convertFileSrc(saved.absolutePath),
    };
  }

  async discardFile(stored: ImportedFile): Promise<void> {
    if (stored.filePath && this.host.discardImported) await this.host.discardImported(stored.filePath);
  }

  private async sendFile(file: PickedFile, projectPath: string, storedName: string, onProgress?: (written: number) => void) {
    if (isHostFile(file)) {
      if (!this.host.importPicked) throw new Error('Could not read file');
      return this.host.importPicked(file.hostToken, projectPath, storedName, { onProgress });
    }
    return this.host.importFile
      ? this.host.importFile(file, projectPath, storedName, { onProgress })
      : this.commands.saveImportedAsset(projectPath, storedName, await readFileAsBase64(file));
  }

  keptProjectInfo() {
    return null;
  }
}
