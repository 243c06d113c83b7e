// The constants the player document declares before this script (see the generator): the tour, the
// library module texts, the marker icons, the scene thumbnails and the panorama variants. Read through
// functions so that modules can be imported (and tested) where the document is absent.

import type { TourDocument } from '../../../document/index.ts';

export interface PanoramaVariantIds {
  light?: string;
  preview?: string;
}

declare const project: TourDocument | undefined;
declare const threeModuleSource: string | undefined;
declare const gltfLoaderSource: string | undefined;
declare const bufferGeometryUtilsSource: string | undefined;
declare const pdfjsMainSource: string | undefined;
declare const pdfjsWorkerSource: string | undefined;
declare const iconSvgBodies: Record<string, string> | undefined;
declare const sceneThumbnails: Record<string, string> | undefined;
declare const panoramaVariants: Record<string, PanoramaVariantIds> | undefined;

const EMPTY_PROJECT = { name: '', scenes: [], assets: [], areas: [] } as unknown as TourDocument;

export function tourProject(): TourDocument {
  return typeof project === 'undefined' || !project ? EMPTY_PROJECT : project;
}

export function threeSource(): string {
  return typeof threeModuleSource === 'undefined' ? '' : threeModuleSource;
}

export function gltfSource(): string {
  return typeof gltfLoaderSource === 'undefined' ? '' : gltfLoaderSource;
}

export function geometryUtilsSource(): string {
  return typeof bufferGeometryUtilsSource === 'undefined' ? '' : bufferGeometryUtilsSource;
}

export function pdfjsSources(): { main: string; worker: string } {
  return {
    main: typeof pdfjsMainSource === 'undefined' ? '' : pdfjsMainSource,
    worker: typeof pdfjsWorkerSource === 'undefined' ? '' : pdfjsWorkerSource,
  };
}

export function markerIconBodies(): Record<string, string> {
  return typeof iconSvgBodies === 'undefined' || !iconSvgBodies ? {} : iconSvgBodies;
}

export function thumbnailsBySceneId(): Record<string, string> {
  return typeof sceneThumbnails === 'undefined' || !sceneThumbnails ? {} : sceneThumbnails;
}

export function variantsByAssetId(): Record<string, PanoramaVariantIds> {
  return typeof panoramaVariants === 'undefined' || !panoramaVariants ? {} : panoramaVariants;
}
