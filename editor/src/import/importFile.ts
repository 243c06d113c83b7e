// A picked file as it was stored for the project, where it is stored, and its bytes as Base64.

import type { PickedFile } from './picked.ts';

export interface ImportedFile {
  relativePath: string;
  sizeBytes: number;
  filePath?: string;
  dataUrl?: string;
  /** Where the page can load the stored file from (a file the page never held is read back from there). */
  url?: string;
}

/** Where imported files are kept: the project folder through the host, or the browser's storage. */
export interface FileStore {
  /**
   * Stores one picked file for the project under the given name (the new asset's id, a dash and the
   * file's name, so repeated imports never collide): in the project's `assets/` folder, or inline.
   * `onProgress` hears the bytes stored so far where the storage can tell.
   */
  storeFile(file: PickedFile, projectPath: string, storedName: string, onProgress?: (written: number) => void): Promise<ImportedFile>;
  /** Removes a stored file the editor refused after storing it (where the storage keeps files apart). */
  discardFile(stored: ImportedFile): Promise<void>;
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
