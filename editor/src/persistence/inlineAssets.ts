// Media a document holds only in memory (a `data:` URL and no file) are lost by a save with the host,
// which writes no data URLs. Writing them into the project's `assets/` folder keeps them.

import type { TourAsset, TourDocument } from '../model.ts';
import type { HostCommands } from '../platform/commands.ts';

/** The Base64 bytes of a `data:` URL (percent-encoded text is encoded as UTF-8). */
export function dataUrlBase64(dataUrl: string): string {
  const comma = dataUrl.indexOf(',');
  const header = comma >= 0 ? dataUrl.slice(0, comma) : '';
  const body = comma >= 0 ? dataUrl.slice(comma + 1) : '';
  if (/;base64$/i.test(header)) return body;
  const bytes = new TextEncoder().encode(decodeURIComponent(body));
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

const heldInline = (asset: TourAsset) => Boolean(asset.dataUrl) && !asset.filePath;

/** The file name an inline asset is stored under: its id, a dash and the last part of its path or name. */
function storedName(asset: TourAsset): string {
  const last = (asset.relativePath || asset.name || 'file').split(/[\\/]/).pop() || 'file';
  return `${asset.id}-${last}`;
}

/** Writes every inline asset into the project folder; answers the stored records by asset id. */
export async function storeInlineAssets(
  document: TourDocument,
  projectPath: string,
  commands: HostCommands,
): Promise<Map<string, TourAsset>> {
  const stored = new Map<string, TourAsset>();
  for (const asset of document.assets.filter(heldInline)) {
    const saved = await commands.saveImportedAsset(projectPath, storedName(asset), dataUrlBase64(asset.dataUrl!));
    stored.set(asset.id, { ...asset, relativePath: saved.relativePath, filePath: saved.absolutePath, sizeBytes: saved.sizeBytes });
  }
  return stored;
}

/** The document with the stored records in place of their inline ones. */
export function withStoredAssets(document: TourDocument, stored: Map<string, TourAsset>): TourDocument {
  if (stored.size === 0) return document;
  return { ...document, assets: document.assets.map((asset) => (heldInline(asset) && stored.get(asset.id)) || asset) };
}
