// A tour opened straight from the disk (a `file:` address): browsers load its pictures through image
// elements, but most treat every local file as a foreign origin and refuse to hand its pixels to
// WebGL. Such pictures are recognised before use, so the visitor is told how to open the tour instead.

export const NEEDS_WEB_SERVER =
  'This browser does not show the tour\u2019s pictures when the tour is opened straight from the disk. ' +
  'Open it from a web server instead: run \u201corivex-studio serve <folder>\u201d on the tour\u2019s folder, or put the folder on any static web host.';

export function openedFromDisk(): boolean {
  return typeof location !== 'undefined' && location.protocol === 'file:';
}

/** Whether the page may read a loaded picture's pixels (a picture it may not read cannot become a texture). */
export function pixelsReadable(image: HTMLImageElement): boolean {
  const canvas = document.createElement('canvas');
  canvas.width = 1;
  canvas.height = 1;
  const context = canvas.getContext('2d');
  if (!context) return true;
  try {
    context.drawImage(image, 0, 0, 1, 1);
    context.getImageData(0, 0, 1, 1);
    return true;
  } catch {
    return false;
  }
}
