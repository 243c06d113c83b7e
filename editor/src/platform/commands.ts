// Typed calls of the host's command table.

import type { OrivexHostBridge } from '../../host/bridge.ts';

export interface ProjectSummary {
  path: string;
  name: string;
  sceneCount: number;
  /** Seconds since 1970; 0 when unknown. */
  updatedAt: number;
}

export interface ProjectFile {
  path: string;
  contents: string;
}

export interface SavedAsset {
  absolutePath: string;
  relativePath: string;
  sizeBytes: number;
}

export interface ExportPackageAsset {
  fileName: string;
  base64Contents?: string;
  /** The asset's path below the project folder ("assets/…"); the host copies only files inside that folder. */
  sourcePath?: string;
}

export interface ExportPluginFile {
  relativePath: string;
  base64Contents: string;
}

export interface ExportPackageRequest {
  destinationDir: string;
  /** The project file whose folder holds the assets' source files. */
  projectPath?: string;
  projectFileName: string;
  projectContents: string;
  playerHtml: string;
  assets: ExportPackageAsset[];
  pluginFiles?: ExportPluginFile[];
  removeBranding?: boolean;
  createZip?: boolean;
}

export interface ExportResult {
  fileName: string;
  assetCount: number;
  zipPath: string | null;
}

export function hostCommands(host: OrivexHostBridge) {
  return {
    listProjects: () => host.invoke<ProjectSummary[]>('list_projects', {}),
    createProjectFolder: (name: string) => host.invoke<string>('create_project_folder', { name }),
    loadProjectFile: (path: string) => host.invoke<ProjectFile>('load_project_file', { path }),
    saveProjectFile: (path: string, contents: string) =>
      host.invoke<ProjectFile>('save_project_file', { request: { path, contents } }),
    deleteProjectFolder: (path: string) => host.invoke<null>('delete_project_folder', { path }),
    deleteRecoveryFile: (path: string) => host.invoke<null>('delete_recovery_file', { path }),
    saveImportedAsset: (projectPath: string, fileName: string, base64Contents: string) =>
      host.invoke<SavedAsset>('save_imported_asset', { request: { projectPath, fileName, base64Contents } }),
    prepareTourPreviewDir: () => host.invoke<string>('prepare_tour_preview_dir', {}),
    startTourPreview: () => host.invoke<string>('start_tour_preview', {}),
    exportProjectPackage: (request: ExportPackageRequest) => host.invoke<ExportResult>('export_project_package', { request }),
    openInBrowser: (url: string) => host.invoke<null>('open_in_browser', { url }),
  };
}

export type HostCommands = ReturnType<typeof hostCommands>;
