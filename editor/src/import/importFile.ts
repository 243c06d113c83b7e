import type { OrivexHostBridge } from '../../host/bridge.ts';
import { safeStoredName } from './kinds.ts';

export interface ImportedFile {
  relativePath: string;
  sizeBytes: number;
  filePath?: string;
  dataUrl?: string;
}

/** The file's bytes as standard Base64 (the part after the comma of its data URL). */
export function readFileAsBase64(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onerror = () => reject(new Error('Could not read file'));
    reader.onload = () => {
      const text = typeof reader.result === 'string' ? reader.result : '';
      const comma = text.indexOf(',');
      resolve(comma >= 0 ? text.slice(comma + 1) : '');
    };
    reader.readAsDataURL(file);
  });
}

/**
 * Stores one picked file: with the host in the project's `assets/` folder, else inline as a data URL.
 * The stored name is the new asset's id, a dash and the file's name, so repeated imports never collide.
 */
export async function importFile(
  file: File,
  projectPath: string,
  host: OrivexHostBridge | null,
  folder = 'assets',
  storedName: string = file.name,
): Promise<ImportedFile> {
  const base64 = await readFileAsBase64(file);
  if (host) {
    const saved = await host.invoke<{ absolutePath: string; relativePath: string; sizeBytes: number }>('save_imported_asset', {
      request: { projectPath, fileName: storedName, base64Contents: base64 },
    });
    return { filePath: saved.absolutePath, relativePath: saved.relativePath, sizeBytes: saved.sizeBytes };
  }
  return {
    dataUrl: `data:${file.type || 'application/octet-stream'};base64,${base64}`,
    relativePath: `${folder}/${safeStoredName(storedName)}`,
    sizeBytes: file.size,
  };
}
