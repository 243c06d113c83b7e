// The browser's own file services, used when the editor runs without the desktop host.

interface SavePickerWindow {
  showSaveFilePicker?: (options: unknown) => Promise<{ createWritable(): Promise<{ write(data: Blob | string): Promise<void>; close(): Promise<void> }> }>;
}

/** Offers a text file for saving: through the save picker when the browser has one, else as a download. */
export async function offerTextFile(fileName: string, text: string, description: string, mimeType: string, extension: string): Promise<void> {
  const w = window as unknown as SavePickerWindow;
  if (typeof w.showSaveFilePicker === 'function') {
    const handle = await w.showSaveFilePicker({
      suggestedName: fileName,
      types: [{ description, accept: { [mimeType]: [extension] } }],
    });
    const writable = await handle.createWritable();
    await writable.write(new Blob([text], { type: mimeType }));
    await writable.close();
    return;
  }
  offerDownload(fileName, new Blob([text], { type: mimeType }));
}

/** Offers bytes as a download under the given file name. */
export function offerDownload(fileName: string, blob: Blob): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

/** Lets the author pick files with the page's own chooser; resolves with the chosen files (maybe none). */
export function pickFiles(accept: string, multiple: boolean): Promise<File[]> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.multiple = multiple;
    input.style.display = 'none';
    let settled = false;
    const finish = (files: File[]) => {
      if (settled) return;
      settled = true;
      input.remove();
      resolve(files);
    };
    input.addEventListener('change', () => finish(Array.from(input.files ?? [])));
    input.addEventListener('cancel', () => finish([]));
    document.body.appendChild(input);
    input.click();
  });
}
