// Export and preview: prepare the tour, generate the player page and hand the package to the host
// (or write it into a folder the browser lets us use).

import type { TourDocument, ViewState } from '../model.ts';
import { sceneFragment, withoutFragment } from '../../../player/present/deepLink.ts';
import { referencedAssetIds, touchDocument } from '../model.ts';
import { stampedForSaving } from '../state/documentSlice.ts';
import { addPlaceholderPanoramas } from '../import/placeholder.ts';
import { makePanoramaVariants, makeSceneThumbnails } from '../import/prepare.ts';
import { checkPanoramasForExport } from '../import/pictures.ts';
import type { PanoramaVariants } from '../import/prepare.ts';
import type { ExportResult, HostCommands } from '../platform/commands.ts';
import type { OrivexHostBridge } from '../../host/bridge.ts';
import type { AuthorSettings } from '../session/authorSettings.ts';
import type { DocumentEditing } from '../session/editing.ts';
import type { ProjectFiles } from '../session/projectFiles.ts';
import { serializeDocument } from '../persistence/documentText.ts';
import { SAMPLE_PROJECT_PATH } from '../constants.ts';
import { plural } from '../words.ts';
import { assemblePackage, pluginTextFiles } from './assemble.ts';
import type { PlayerGenerator, PreparedTour } from './assemble.ts';
import type { ExportOptions } from './options.ts';
import { projectFileName } from '../persistence/fileName.ts';
import { offerTextFile } from '../platform/browserFiles.ts';
import { loadExportPluginProvider } from './plugins.ts';

/** What export and preview need: the open document and status line, the project's files, the host, and the getting-started flags. */
type Exporting = Pick<DocumentEditing, 'getState' | 'setProgress' | 'setStatus'> & {
  readonly host: OrivexHostBridge | null;
  readonly commands: HostCommands | null;
  readonly hasHost: boolean;
  readonly files: Pick<ProjectFiles, 'deleteSnapshot' | 'markSaved' | 'persistence' | 'refreshProjects' | 'runner'>;
  readonly settings: Pick<AuthorSettings, 'setOnboardingFlag' | 'validate'>;
};

export async function loadPlayerGenerator(): Promise<PlayerGenerator> {
  const module = await import('../../../player/generator/index.ts');
  return module as unknown as PlayerGenerator;
}

/**
 * Placeholders, unused assets removed, lighter copies (when asked, reporting how many are done) and
 * thumbnails; plus the generator.
 */
export async function prepareTour(
  document: TourDocument,
  optimizeImages: boolean,
  onVariantProgress: (done: number, total: number) => void,
): Promise<PreparedTour> {
  let prepared = addPlaceholderPanoramas(document);
  const used = referencedAssetIds(prepared);
  prepared = { ...prepared, assets: prepared.assets.filter((asset) => used.has(asset.id)) };
  let panoramaVariants: PanoramaVariants = {};
  if (optimizeImages) {
    const result = await makePanoramaVariants(prepared, onVariantProgress);
    prepared = result.document;
    panoramaVariants = result.panoramaVariants;
  }
  const sceneThumbnails = await makeSceneThumbnails(prepared);
  const [generator, provider] = await Promise.all([loadPlayerGenerator(), loadExportPluginProvider()]);
  return { document: prepared, panoramaVariants, sceneThumbnails, generator, provider };
}

/** `prepareTour` with its progress in the editor's banner. */
export function prepareExportMedia(session: Exporting, document: TourDocument, optimizeImages: boolean): Promise<PreparedTour> {
  return prepareTour(document, optimizeImages, (done, total) =>
    session.setProgress(done >= total ? null : { verb: 'Optimizing', label: 'panoramas for fast loading', done: done + 1, total }),
  );
}


/** Writes the package with the host into the given folder (or one the author picks). */
export async function exportToFolder(
  session: Exporting,
  document: TourDocument,
  options: ExportOptions,
  destination: string | null,
  createZip: boolean,
): Promise<ExportResult> {
  const host = session.host!;
  let destinationDir = destination;
  if (!destinationDir) destinationDir = await host.dialog.openFolder({ title: 'Choose the export folder' });
  if (!destinationDir) throw new Error('Export cancelled');
  const prepared = await prepareExportMedia(session, document, options.optimizeImages);
  const contents = assemblePackage(prepared, options);
  const projectPath = session.getState().projectPath;
  return session.commands!.exportProjectPackage({
    destinationDir,
    // The sample has no folder of its own to copy files from.
    ...(projectPath !== SAMPLE_PROJECT_PATH ? { projectPath } : {}),
    ...contents,
    removeBranding: options.removeBranding,
    createZip,
  });
}

interface DirectoryHandle {
  getDirectoryHandle(name: string, options?: { create?: boolean }): Promise<DirectoryHandle>;
  getFileHandle(name: string, options?: { create?: boolean }): Promise<{
    createWritable(): Promise<{ write(data: Blob | string | BufferSource): Promise<void>; close(): Promise<void> }>;
  }>;
}

async function writeFile(folder: DirectoryHandle, relativePath: string, data: Blob | string): Promise<void> {
  const parts = relativePath.split('/').filter(Boolean);
  let dir = folder;
  for (const part of parts.slice(0, -1)) dir = await dir.getDirectoryHandle(part, { create: true });
  const handle = await dir.getFileHandle(parts[parts.length - 1], { create: true });
  const writable = await handle.createWritable();
  await writable.write(data);
  await writable.close();
}

export function dataUrlToBlob(dataUrl: string): Blob {
  const comma = dataUrl.indexOf(',');
  const header = dataUrl.slice(0, Math.max(0, comma));
  const type = header.slice(5).split(';')[0] || 'application/octet-stream';
  const binary = atob(comma >= 0 ? dataUrl.slice(comma + 1) : '');
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type });
}

/** Browser mode: write the package into a folder from the folder picker, or download the project file. */
export async function exportInBrowser(session: Exporting, document: TourDocument, options: ExportOptions): Promise<ExportResult> {
  const picker = (window as unknown as { showDirectoryPicker?: (o?: unknown) => Promise<DirectoryHandle> }).showDirectoryPicker;
  if (typeof picker !== 'function') {
    const name = projectFileName(document.name);
    await offerTextFile(name, serializeDocument(document, true), 'VR Tour project', 'application/json', '.json');
    return { fileName: name, assetCount: 0, zipPath: null };
  }
  const prepared = await prepareExportMedia(session, document, options.optimizeImages);
  let folder: DirectoryHandle;
  try {
    folder = await picker.call(window, { mode: 'readwrite' });
  } catch {
    throw new Error('Export cancelled');
  }
  await folder.getDirectoryHandle('assets', { create: true });
  const contents = assemblePackage(prepared, options);
  await writeFile(folder, contents.projectFileName, contents.projectContents);
  await writeFile(folder, 'index.html', contents.playerHtml);
  let count = 0;
  for (const asset of prepared.document.assets) {
    if (!asset.dataUrl) continue;
    await writeFile(folder, `assets/${prepared.generator.packagedAssetFileName(asset)}`, dataUrlToBlob(asset.dataUrl));
    count += 1;
  }
  for (const file of pluginTextFiles(prepared, options.includeVrSync)) await writeFile(folder, file.relativePath, file.contents);
  return { fileName: contents.projectFileName, assetCount: count, zipPath: null };
}

/** The document to package once every scene's picture was found readable; throws the first problem. */
async function checkedPanoramas(document: TourDocument): Promise<TourDocument> {
  const checked = await checkPanoramasForExport(document);
  if (checked.problems.length > 0) throw new Error(checked.problems[0]);
  return checked.document;
}

/** "Build export". */
export async function buildExport(session: Exporting, options: ExportOptions): Promise<void> {
  const state = session.getState();
  if (state.busy) return;
  if (session.settings.validate(state.document).length > 0 || state.document.scenes.length === 0) {
    session.setStatus('Fix project validation issues before exporting a package');
    return;
  }
  await session.files.runner.run(() => writeExport(session, options));
}

async function writeExport(session: Exporting, options: ExportOptions): Promise<void> {
  const state = session.getState();
  session.setStatus('Preparing export package...');
  const original = state.document;
  const path = state.projectPath;
  try {
    const checked = await checkedPanoramas(original);
    const stamped = stampedForSaving(original);
    // The sample has no project file: it is exported as it is and stays unsaved.
    const hasProjectFile = !session.files.persistence.needsFolder(path);
    if (hasProjectFile) {
      await session.files.persistence.rewriteProject(path, stamped);
      await session.files.refreshProjects();
    }
    const packaged = { ...checked, updatedAt: stamped.updatedAt };
    const result = session.hasHost
      ? await exportToFolder(session, packaged, options, null, options.createZip)
      : await exportInBrowser(session, packaged, options);
    // Edits made while the export ran are not in the saved file: they stay unsaved, with their snapshot.
    const editedMeanwhile = session.getState().document !== original;
    if (hasProjectFile && !editedMeanwhile) session.files.markSaved(stamped);
    let message = `Saved package ${result.fileName} with ${result.assetCount} asset ${plural(result.assetCount, 'file')}`;
    if (result.zipPath) message += ` and ${result.zipPath}`;
    session.setStatus(message);
    session.settings.setOnboardingFlag('exported');
    if (!editedMeanwhile) await session.files.deleteSnapshot(path);
  } catch (error) {
    session.setStatus(error instanceof Error && error.message ? error.message : 'Package save failed');
  } finally {
    session.setProgress(null);
  }
}

/** "Preview in browser" (desktop only): package into the preview folder, serve it, open the browser. */
/** Where a preview opens: a scene looking in a direction (else the tour's own start). */
export interface PreviewStart {
  sceneId: string;
  view: ViewState;
}

/** The preview's address, opening at a scene and view when one is given. */
export function previewAddress(address: string, start?: PreviewStart): string {
  return start ? withoutFragment(address) + sceneFragment(start.sceneId, start.view) : address;
}

export async function previewInBrowser(session: Exporting, options: ExportOptions, start?: PreviewStart): Promise<void> {
  const state = session.getState();
  if (state.busy) return;
  const commands = session.commands;
  if (!commands) {
    session.setStatus('Preview in browser is available in the desktop app');
    return;
  }
  if (session.settings.validate(state.document).length > 0 || state.document.scenes.length === 0) {
    session.setStatus('Fix project validation issues before previewing the tour');
    return;
  }
  await session.files.runner.run(() => writePreview(session, commands, options, start));
}

async function writePreview(session: Exporting, commands: HostCommands, options: ExportOptions, start: PreviewStart | undefined): Promise<void> {
  const state = session.getState();
  session.setStatus('Building preview...');
  try {
    const copy = touchDocument(await checkedPanoramas(state.document));
    const folder = await commands.prepareTourPreviewDir();
    await exportToFolder(session, copy, options, folder, false);
    const address = previewAddress(await commands.startTourPreview(), start);
    try {
      await commands.openInBrowser(address);
    } catch {
      // The preview is served all the same: the author can open the address by hand.
      session.setStatus(`Couldn't open your browser. The address is ${address}`);
      return;
    }
    session.setStatus('Opened the tour preview in your browser');
    session.settings.setOnboardingFlag('previewed');
  } catch (error) {
    session.setStatus(error instanceof Error && error.message ? error.message : 'Could not open the preview');
  } finally {
    session.setProgress(null);
  }
}
