// A picked file as it was stored for the project, and its bytes as Base64.

export interface ImportedFile {
  relativePath: string;
  sizeBytes: number;
  filePath?: string;
  dataUrl?: string;
  /** Where the page can load the stored file from (a file the page never held is read back from there). */
  url?: string;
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
