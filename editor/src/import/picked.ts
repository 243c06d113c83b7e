// The files an author picks for an import: the page's own File (dropped onto the window, or chosen with
// the browser's chooser), or a file chosen in the desktop host's own open dialog, which the page knows
// only by its name, size, type and a token the host alone can turn into its path. The host copies such
// a file itself, without its bytes ever passing through the page.

import { hostBridge } from '../../host/bridge.ts';
import type { FileFilter } from '../../host/bridge.ts';
import { pickFiles } from '../platform/browserFiles.ts';

export interface HostFile {
  readonly name: string;
  readonly type: string;
  readonly size: number;
  readonly hostToken: string;
}

export type PickedFile = File | HostFile;

export const isHostFile = (file: PickedFile): file is HostFile => typeof (file as Partial<HostFile>).hostToken === 'string';

/** File name extensions by the media types the pickers accept. */
const EXTENSIONS_BY_TYPE: Record<string, string[]> = {
  'image/jpeg': ['jpg', 'jpeg'],
  'image/png': ['png'],
  'image/webp': ['webp'],
  'image/gif': ['gif'],
  'image/svg+xml': ['svg'],
  'video/mp4': ['mp4', 'm4v'],
  'video/webm': ['webm'],
  'video/ogg': ['ogv', 'ogg'],
  'audio/mpeg': ['mp3'],
  'audio/wav': ['wav'],
  'audio/ogg': ['ogg', 'oga'],
  'audio/mp4': ['m4a'],
  'audio/webm': ['weba', 'webm'],
  'application/pdf': ['pdf'],
  'text/plain': ['txt'],
  'application/msword': ['doc'],
  'application/vnd.openxmlformats-officedocument.wordprocessingml.document': ['docx'],
  'model/gltf-binary': ['glb'],
  'model/gltf+json': ['gltf'],
};

/**
 * The native dialog's filter for a picker's accept list ("image/jpeg,.pdf"): one filter with the
 * extensions of every listed type and extension; none when the list names no extension (any file).
 */
export function dialogFilters(accept: string): FileFilter[] {
  const extensions = new Set<string>();
  for (const item of accept.split(',').map((part) => part.trim().toLowerCase())) {
    if (item.startsWith('.') && item.length > 1) extensions.add(item.slice(1));
    for (const extension of EXTENSIONS_BY_TYPE[item] ?? []) extensions.add(extension);
  }
  return extensions.size > 0 ? [{ name: 'Supported files', extensions: [...extensions] }] : [];
}

/**
 * Lets the author pick media files: in the desktop window with its own open dialog (the host then
 * copies them by path), else with the page's chooser. Resolves with the chosen files (maybe none).
 */
export async function pickMediaFiles(accept: string, multiple: boolean): Promise<PickedFile[]> {
  const host = hostBridge();
  if (!host?.dialog.pickFiles) return pickFiles(accept, multiple);
  const picked = await host.dialog.pickFiles({ title: multiple ? 'Choose files' : 'Choose a file', filters: dialogFilters(accept), multiple });
  return picked.map(({ token, name, size, type }) => ({ name, size, type, hostToken: token }));
}
