// Where projects and recovery snapshots live: project folders through the desktop host, or the
// browser's own storage plus downloads. The session picks one at start and never asks which.

import type { TourDocument } from '../model.ts';
import type { ProjectSummary } from '../platform/commands.ts';
import type { FileStore } from '../import/importFile.ts';

/** A project's (or snapshot's) text, the path it was read from, and how to write it back in place. */
export interface ProjectText {
  path: string;
  text: string;
  rewrite(document: TourDocument): Promise<void>;
}

export interface Persistence extends FileStore {
  /** True with the desktop host: real project folders, preview and packages written by the host. */
  readonly desktop: boolean;
  /** Managed projects, newest first (the browser keeps no list). */
  listProjects(): Promise<ProjectSummary[]>;
  /** The project to reopen at start-up: the newest listed one, or the one the browser kept. */
  resumePath(projects: readonly ProjectSummary[]): string | null;
  /** Reads a project's text; throws the refusal. */
  readProject(path: string): Promise<ProjectText>;
  /** Gives the assets of a document read from `path` the addresses of their files. */
  attachFiles(document: TourDocument, path: string): TourDocument;
  /** Saves the project as the author asked (the browser also offers a download); answers where it went and what to report. */
  saveProject(path: string, document: TourDocument): Promise<{ path: string; message: string }>;
  /** Writes the project again without asking (after its secrets moved out, or before an export). */
  rewriteProject(path: string, document: TourDocument): Promise<void>;
  /** True when files cannot be stored for `path` until the document gets a project folder of its own. */
  needsFolder(path: string): boolean;
  /** Makes a project folder for a document that has none; answers its path and the document with its media stored there. */
  makeFolder(document: TourDocument, name: string): Promise<{ path: string; adopt: (document: TourDocument) => TourDocument }>;
  /** A new project: its folder and first file; answers its path. */
  createProject(name: string, document: TourDocument): Promise<string>;
  deleteProject(path: string): Promise<void>;
  writeSnapshot(path: string, document: TourDocument): Promise<void>;
  readSnapshot(path: string): Promise<ProjectText | null>;
  deleteSnapshot(path: string): Promise<void>;
  /** Name and scene count of the project the browser keeps (null with the host). */
  keptProjectInfo(): { name: string; sceneCount: number } | null;
}
