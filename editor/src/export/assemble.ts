// Turning a prepared tour into the package the host writes: project file, player page, media and
// plug-in files.

import type { TourAsset, TourDocument } from '../model.ts';
import type { ExportPackageAsset, ExportPluginFile } from '../platform/commands.ts';
import type { PanoramaVariants, SceneThumbnails } from '../import/prepare.ts';
import { projectFileName } from '../persistence/fileName.ts';
import type { ExportPluginProvider, PluginFile } from './plugins.ts';

/** The parts of the player generator the export needs (loaded on demand). */
export interface PlayerGenerator {
  createStandaloneTourPlayer(
    project: TourDocument,
    options: { removeBranding?: boolean; includeVrSync?: boolean; sceneThumbnails?: SceneThumbnails; panoramaVariants?: PanoramaVariants },
  ): string;
  exportReadyProject(project: TourDocument): TourDocument;
  packagedAssetFileName(asset: TourAsset): string;
}

export interface PreparedTour {
  document: TourDocument;
  panoramaVariants: PanoramaVariants;
  sceneThumbnails: SceneThumbnails;
  generator: PlayerGenerator;
  provider: ExportPluginProvider;
}

export interface PackageContents {
  projectFileName: string;
  projectContents: string;
  playerHtml: string;
  assets: ExportPackageAsset[];
  pluginFiles?: ExportPluginFile[];
}

/** Assets that go into the package: those with inline data or a file on disk. */
export const isPackagedAsset = (asset: TourAsset) => Boolean(asset.dataUrl || asset.filePath);

/** Standard Base64 of a text's UTF-8 bytes. */
export function utf8ToBase64(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

/** The plug-in files of a package, as text (the browser fallback writes them as is). */
export function pluginTextFiles(prepared: PreparedTour, includeVrSync: boolean): PluginFile[] {
  const files: PluginFile[] = [];
  if (includeVrSync) files.push(...prepared.provider.vrSyncPluginFiles);
  if (prepared.document.aiBot?.enabled === true) {
    files.push(...prepared.provider.aiBotPluginFiles);
    files.push({
      relativePath: 'ai-bot-plugin/src/config.js',
      contents: prepared.provider.buildAiBotConfigFileContents(prepared.document.aiBot),
    });
  }
  return files;
}

export function assemblePackage(prepared: PreparedTour, options: { includeVrSync: boolean; removeBranding: boolean }): PackageContents {
  const { document, generator } = prepared;
  const playerHtml = generator.createStandaloneTourPlayer(document, {
    includeVrSync: options.includeVrSync,
    removeBranding: options.removeBranding,
    sceneThumbnails: prepared.sceneThumbnails,
    panoramaVariants: prepared.panoramaVariants,
  });
  const assets: ExportPackageAsset[] = document.assets.filter(isPackagedAsset).map((asset) => {
    const fileName = generator.packagedAssetFileName(asset);
    if (asset.dataUrl) {
      const comma = asset.dataUrl.indexOf(',');
      return { fileName, base64Contents: comma >= 0 ? asset.dataUrl.slice(comma + 1) : '' };
    }
    // The host reads the file below the project folder by its relative path; an asset
    // without one is named by its absolute path, which the host refuses with a clear message.
    return { fileName, sourcePath: asset.relativePath || asset.filePath };
  });
  const pluginFiles = pluginTextFiles(prepared, options.includeVrSync).map((file) => ({
    relativePath: file.relativePath,
    base64Contents: utf8ToBase64(file.contents),
  }));
  const contents: PackageContents = {
    projectFileName: projectFileName(document.name),
    projectContents: JSON.stringify(generator.exportReadyProject(document), null, 2),
    playerHtml,
    assets,
  };
  if (pluginFiles.length > 0) contents.pluginFiles = pluginFiles;
  return contents;
}

/** "< 1 KB", whole KB below 1 MiB, MB with one decimal below 10 MB, whole MB above. */
export function formatEstimatedSize(bytes: number): string {
  if (bytes < 1024) return '< 1 KB';
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  const mb = bytes / (1024 * 1024);
  return mb < 10 ? `${mb.toFixed(1)} MB` : `${Math.round(mb)} MB`;
}
