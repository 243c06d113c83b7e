// Pictures are judged by their bytes, never by their names: a file is a picture when the web view can
// decode it. Decoding results are kept per URL so that the views, the getting-started checklist and the
// export agree on which scenes have a usable 360° photo.

import type { TourAsset, TourDocument, TourScene } from '../model.ts';
import { assetLoadableUrl, isVideoPanoramaAsset } from '../model.ts';
import { offThreadOr } from './offThread.ts';

export interface PictureSize {
  width: number;
  height: number;
}

/** How far a panorama may stray from 2:1 (width / height) before the author is warned. */
const PANORAMA_RATIO_TOLERANCE = 0.1;
/** Narrower panoramas are blurred in any view. */
const MIN_PANORAMA_WIDTH = 1024;

/**
 * Decodes a picture from its bytes or a loadable URL; rejects when it is not a picture the web view can
 * show. The picture worker decodes it where the engine can (it fetches a URL itself), so a large
 * panorama does not stall the page; what the worker cannot decode or fetch (an SVG drawing) is tried on
 * the page.
 */
export function decodePicture(source: Blob | string): Promise<PictureSize> {
  return offThreadOr<PictureSize>({ kind: 'measure', source }, () => decodeOnPage(source));
}

function decodeOnPage(source: Blob | string): Promise<PictureSize> {
  const url = typeof source === 'string' ? source : URL.createObjectURL(source);
  const release = () => {
    if (typeof source !== 'string') URL.revokeObjectURL(url);
  };
  return new Promise<PictureSize>((resolve, reject) => {
    const image = new Image();
    const fail = () => reject(new Error('Could not decode image'));
    // A drawing without a size of its own (an SVG) decodes with zero sizes and is still a picture.
    const done = () => resolve({ width: image.naturalWidth, height: image.naturalHeight });
    image.src = url;
    if (typeof image.decode === 'function') image.decode().then(done, fail);
    else {
      image.onload = done;
      image.onerror = fail;
    }
  }).finally(release);
}

/** The message that refuses a picked file that is not a picture. */
export const notAPictureMessage = (fileName: string) => `Could not import ${fileName} - the file is not a readable picture`;

/** A warning when a decoded picture cannot be a good 360° photo (far from 2:1, or tiny); null when fine. */
export function panoramaShapeWarning(fileName: string, size: PictureSize): string | null {
  const { width, height } = size;
  if (Math.abs(width / height - 2) > PANORAMA_RATIO_TOLERANCE) {
    return `${fileName} is ${width} × ${height} pixels, not 2:1 - it will look stretched as a 360° photo`;
  }
  if (width < MIN_PANORAMA_WIDTH) return `${fileName} is only ${width} × ${height} pixels - it will look blurred as a 360° photo`;
  return null;
}

// ---------------------------------------------------------------------------------------------------
// What is known about the pictures behind loadable URLs: a size (decoded), null (does not decode), or
// nothing yet.

const known = new Map<string, PictureSize | null>();
const probing = new Map<string, Promise<PictureSize | null>>();
const listeners = new Set<() => void>();
let version = 0;

function learn(url: string, result: PictureSize | null): void {
  if (known.has(url) && known.get(url) === result) return;
  known.set(url, result);
  version += 1;
  listeners.forEach((listener) => listener());
}

/** False where the page has no picture decoder (a script run outside a browser): nothing can be judged. */
const canDecode = () => typeof Image !== 'undefined';

/**
 * Decodes the picture behind a URL once; answers its size, null when it is missing or unreadable, and
 * nothing where pictures cannot be decoded at all.
 */
export function probePicture(url: string): Promise<PictureSize | null | undefined> {
  if (known.has(url)) return Promise.resolve(known.get(url)!);
  if (!canDecode()) return Promise.resolve(undefined);
  let running = probing.get(url);
  if (!running) {
    running = decodePicture(url).then(
      (size) => size,
      () => null,
    );
    running.then((result) => {
      probing.delete(url);
      learn(url, result);
    });
    probing.set(url, running);
  }
  return running;
}

/** The views report what they saw, so a picture that fails later is known as broken at once. */
export function reportPicture(url: string, result: PictureSize | null): void {
  learn(url, result);
}

export const knownPicture = (url: string): PictureSize | null | undefined => known.get(url);

export function subscribePictures(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export const picturesVersion = () => version;

// ---------------------------------------------------------------------------------------------------
// Scenes

/**
 * What a scene shows:
 * - `photo`: a picture that decodes; `video`: a 360° video;
 * - `generated`: no picture of its own, so a generated room stands in (also a record that never had a
 *   stored file, such as the sample's, whose file path leads nowhere);
 * - `broken`: the author's picture is missing or unreadable;
 * - `pending`: not decoded yet.
 */
export type PanoramaState = 'photo' | 'video' | 'generated' | 'broken' | 'pending';

/** A record with no size and no inline bytes was never stored from a picked file. */
const neverStored = (asset: TourAsset) => !asset.sizeBytes && !asset.dataUrl;

export function panoramaAsset(document: TourDocument, scene: TourScene): TourAsset | undefined {
  return document.assets.find((a) => a.id === scene.panoramaAssetId);
}

export function panoramaState(
  document: TourDocument,
  scene: TourScene,
  lookup: (url: string) => PictureSize | null | undefined = knownPicture,
): PanoramaState {
  const asset = panoramaAsset(document, scene);
  const url = assetLoadableUrl(asset);
  if (!asset) return 'generated';
  if (!url) {
    // A stored file the page cannot load is left to the host, which checks it when it copies it.
    if (asset.filePath) return isVideoPanoramaAsset(asset) ? 'video' : 'photo';
    return asset.sizeBytes ? 'broken' : 'generated';
  }
  if (isVideoPanoramaAsset(asset)) return 'video';
  const result = lookup(url);
  if (result === undefined) return 'pending';
  if (result) return 'photo';
  return neverStored(asset) ? 'generated' : 'broken';
}

/** Decodes every scene's picture and answers the state of each scene, by id. */
export async function probePanoramas(document: TourDocument): Promise<Map<string, PanoramaState>> {
  const urls = new Set<string>();
  for (const scene of document.scenes) {
    const asset = panoramaAsset(document, scene);
    const url = assetLoadableUrl(asset);
    if (url && !isVideoPanoramaAsset(asset)) urls.add(url);
  }
  const results = new Map<string, PictureSize | null | undefined>();
  await Promise.all([...urls].map(async (url) => results.set(url, await probePicture(url))));
  return new Map(document.scenes.map((scene) => [scene.id, panoramaState(document, scene, (url) => results.get(url))]));
}

/** The message that stops an export or preview for a scene whose picture is missing or unreadable. */
export const brokenPanoramaMessage = (sceneName: string) =>
  `Scene "${sceneName}" has a 360° photo that is missing or cannot be read - reassign it before exporting`;

/** One message per scene whose picture is missing or unreadable, in scene order. */
export function brokenPanoramaMessages(document: TourDocument, states: Map<string, PanoramaState>): string[] {
  return document.scenes.filter((scene) => states.get(scene.id) === 'broken').map((scene) => brokenPanoramaMessage(scene.name));
}

/**
 * Checks the scenes' pictures before a package is built. Answers one message per scene whose photo is
 * missing or unreadable, and the document in which a generated scene's record no longer points at a
 * file that is not there (so the export paints its generated room instead of copying nothing).
 */
export async function checkPanoramasForExport(document: TourDocument): Promise<{ document: TourDocument; problems: string[] }> {
  const states = await probePanoramas(document);
  const problems = brokenPanoramaMessages(document, states);
  const deadFiles = new Set(
    document.scenes
      .filter((scene) => states.get(scene.id) === 'generated')
      .map((scene) => panoramaAsset(document, scene))
      .filter((asset): asset is TourAsset => Boolean(asset && assetLoadableUrl(asset)))
      .map((asset) => asset.id),
  );
  if (deadFiles.size === 0) return { document, problems };
  const assets = document.assets.map((asset) => {
    if (!deadFiles.has(asset.id)) return asset;
    const { filePath: _filePath, objectUrl: _objectUrl, ...rest } = asset;
    return rest;
  });
  return { document: { ...document, assets }, problems };
}
