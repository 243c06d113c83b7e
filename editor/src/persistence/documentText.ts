import type { TourDocument } from '../model.ts';
import { isUnsafeAssetPath, serializeTourDocument } from '../model.ts';

/** The text written to project files and recovery snapshots (no in-memory asset fields, no secrets). */
export function serializeDocument(document: TourDocument, keepDataUrl = false): string {
  return serializeTourDocument(document, { keepDataUrls: keepDataUrl });
}

/** The folder part of a file path and the separator that path uses. */
export function folderOf(path: string): { folder: string; separator: string } {
  const slash = path.lastIndexOf('/');
  const backslash = path.lastIndexOf('\\');
  const cut = Math.max(slash, backslash);
  const separator = backslash > slash ? '\\' : '/';
  return { folder: cut >= 0 ? path.slice(0, cut) : '', separator };
}

/**
 * Gives every stored asset of a loaded document its absolute file path and a loadable URL. The asset's
 * relative path is joined to the folder of the project file with that path's own separator, so the
 * result is valid on Windows and on Linux alike. A path that could leave the project folder is never
 * joined (repair leaves such records out before this runs).
 */
export function attachAssetFiles(
  document: TourDocument,
  projectPath: string,
  toUrl: ((absolutePath: string) => string) | null,
): TourDocument {
  const { folder, separator } = folderOf(projectPath);
  if (!Array.isArray(document.assets)) return document;
  const assets = document.assets.map((asset) => {
    if (!asset || asset.objectUrl || asset.dataUrl || !asset.relativePath || isUnsafeAssetPath(asset.relativePath)) return asset;
    const filePath = `${folder}${separator}${asset.relativePath.split('/').join(separator)}`;
    return toUrl ? { ...asset, filePath, objectUrl: toUrl(filePath) } : { ...asset, filePath };
  });
  return { ...document, assets };
}
