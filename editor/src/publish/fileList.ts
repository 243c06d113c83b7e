// The files of a publication: the player page and every packaged asset, each read only when the
// upload needs it.

import type { TourDocument } from '../model.ts';
import type { PreparedTour } from '../export/assemble.ts';
import { isPackagedAsset } from '../export/assemble.ts';
import { dataUrlToBlob, prepareTour } from '../export/workflow.ts';
import type { PublishProgress } from './progress.ts';
import type { PublishFile } from './upload.ts';

export interface PublishFileOptions {
  optimizeImages: boolean;
  removeBranding: boolean;
}

/** Turns a file path of the author's disk into an address the page can fetch (null without a host). */
export type LoadableUrl = ((filePath: string) => string) | null;

async function fetchBytes(url: string, name: string): Promise<Blob> {
  let response: Response;
  try {
    response = await fetch(url);
  } catch {
    throw new Error(`Couldn't read ${name}`);
  }
  if (!response.ok) throw new Error(`Couldn't read ${name}`);
  try {
    return await response.blob();
  } catch {
    throw new Error(`Couldn't read ${name}`);
  }
}

/** The publication's files of a prepared tour: "index.html" first, then "assets/<file name>" each. */
export function tourFiles(prepared: PreparedTour, removeBranding: boolean, loadableUrl: LoadableUrl): PublishFile[] {
  const { document, generator } = prepared;
  // The page is generated on its first read and kept for the second (the upload's).
  let page: Blob | null = null;
  const playerPage = () =>
    new Blob([
      generator.createStandaloneTourPlayer(document, {
        includeVrSync: false,
        removeBranding,
        sceneThumbnails: prepared.sceneThumbnails,
        panoramaVariants: prepared.panoramaVariants,
      }),
    ], { type: 'text/html' });
  const files: PublishFile[] = [{ path: 'index.html', read: async () => (page ??= playerPage()) }];
  for (const asset of document.assets.filter(isPackagedAsset)) {
    const name = asset.name;
    files.push({
      path: `assets/${generator.packagedAssetFileName(asset)}`,
      name,
      read: async () => {
        if (asset.dataUrl) return dataUrlToBlob(asset.dataUrl);
        const url = (asset.filePath && loadableUrl ? loadableUrl(asset.filePath) : '') || asset.objectUrl;
        if (!url) throw new Error(`${name} has no file to upload`);
        return fetchBytes(url, name);
      },
    });
  }
  return files;
}

/** Prepares the tour as an export would (progress as "preparing") and lists its files. */
export async function publishFileList(
  document: TourDocument,
  options: PublishFileOptions,
  loadableUrl: LoadableUrl,
  onProgress: (progress: PublishProgress) => void = () => {},
): Promise<PublishFile[]> {
  onProgress({ stage: 'preparing' });
  const prepared = await prepareTour(document, options.optimizeImages, (done, total) =>
    onProgress(done >= total ? { stage: 'preparing' } : { stage: 'preparing', done, total }),
  );
  return tourFiles(prepared, options.removeBranding, loadableUrl);
}
