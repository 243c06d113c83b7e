// The model runtime: three.js's GLTFLoader and its BufferGeometryUtils, imported from in-memory module
// addresses made from the texts the document carries, with every `from 'three'` pointed at the page's
// one three.js address (so loader and viewer share one three.js). Made once per page, on first use;
// blob addresses also work when the document is opened from disk.

import type { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { geometryUtilsSource, gltfSource } from '../../../core/embedded.ts';
import { createModuleUrl, threeModuleUrl, type Three } from '../../../core/three.ts';

export interface ModelRuntime {
  THREE: Three;
  GLTFLoader: typeof GLTFLoader;
}

const THREE_IMPORT = "from 'three';";
const UTILS_IMPORT = "from '../utils/BufferGeometryUtils.js';";

let runtime: Promise<ModelRuntime> | null = null;

/** The loader module text with its imports pointed at in-memory addresses. */
export function linkLoaderSource(loader: string, threeUrl: string, utilsUrl: string): string {
  return loader.replaceAll(THREE_IMPORT, `from '${threeUrl}';`).replaceAll(UTILS_IMPORT, `from '${utilsUrl}';`);
}

async function loadModelRuntime(): Promise<ModelRuntime> {
  const loaderText = gltfSource();
  const utilsText = geometryUtilsSource();
  if (!loaderText || !utilsText) throw new Error('This tour carries no model loader.');
  const threeUrl = threeModuleUrl();
  const utilsUrl = createModuleUrl(utilsText.replaceAll(THREE_IMPORT, `from '${threeUrl}';`));
  const loaderUrl = createModuleUrl(linkLoaderSource(loaderText, threeUrl, utilsUrl));
  const [THREE, loader] = await Promise.all([
    import(/* @vite-ignore */ threeUrl) as Promise<Three>,
    import(/* @vite-ignore */ loaderUrl) as Promise<{ GLTFLoader: typeof GLTFLoader }>,
  ]);
  return { THREE, GLTFLoader: loader.GLTFLoader };
}

/** three.js and the GLTFLoader class, made once per page (a failed attempt may be retried). */
export function getModelRuntime(): Promise<ModelRuntime> {
  if (!runtime) {
    runtime = loadModelRuntime();
    runtime.catch(() => (runtime = null));
  }
  return runtime;
}
