import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import { coverFit, drawingsFor, panoramaVariantSizes, thumbnailCrop, videoThumbnailTime, wrappedCropParts } from './geometry.ts';
import type { JpegDrawing } from './geometry.ts';
import { baseName, mediaKindForFile, progressText, safeStoredName } from './kinds.ts';
import { addPanoramaScenes, assetRecord, panoramaImportMessage } from './pipeline.ts';
import { placeholderPalette } from './placeholder.ts';

describe('mediaKindForFile', () => {
  it.each([
    ['report.PDF', '', 'document'],
    ['model.glb', 'application/octet-stream', 'object'],
    ['scene.gltf', '', 'object'],
    ['thing.bin', 'model/gltf-binary', 'object'],
    ['photo.jpg', 'image/jpeg', 'image'],
    ['clip.mp4', 'video/mp4', 'video'],
    ['voice.mp3', 'audio/mpeg', 'audio'],
    ['notes.md', '', 'document'],
    ['readme', 'text/plain', 'document'],
    ['archive.zip', 'application/zip', null],
    ['noext', '', null],
  ])('%s (%s) → %s', (name, type, kind) => {
    expect(mediaKindForFile(name, type)).toBe(kind);
  });
});

describe('panoramaVariantSizes', () => {
  it.each([
    [8000, 9_000_000, { fullWidth: 6144, lightWidth: 4096, previewWidth: 1024 }],
    [4000, 2_000_000, { fullWidth: null, lightWidth: null, previewWidth: 1024 }],
    [1500, 500_000, { fullWidth: null, lightWidth: null, previewWidth: null }],
    [1537, 500_000, { fullWidth: null, lightWidth: null, previewWidth: 1024 }],
    [5000, 4_000_000, { fullWidth: 5000, lightWidth: 4096, previewWidth: 1024 }],
    [1024, 3_500_000, { fullWidth: 1024, lightWidth: null, previewWidth: null }],
  ])('%i px, %i bytes', (width, bytes, expected) => {
    expect(panoramaVariantSizes(width, bytes)).toEqual(expected);
  });
});

describe('scene thumbnail geometry', () => {
  it('covers 100° of yaw around the starting view, 320 × 180', () => {
    const crop = thumbnailCrop(3600, 1800, 0, 0);
    expect(crop.width).toBe(1000);
    expect(crop.height).toBe(562.5);
    expect(crop.left).toBe(0.75 * 3600 - 500);
    expect(crop.top).toBeCloseTo(900 - 281.25);
    expect(crop.scale).toBeCloseTo(0.32);
  });

  it('centres yaw 90 on the left edge and wraps the left half from the right edge', () => {
    const crop = thumbnailCrop(3600, 1800, 90, 0);
    expect(crop.left).toBe(-500);
    const parts = wrappedCropParts(3600, crop);
    expect(parts).toHaveLength(2);
    const [fromLeft, fromRight] = parts;
    expect(fromRight).toMatchObject({ sx: 3100, sw: 500, dx: 0, dw: 160 });
    expect(fromLeft).toMatchObject({ sx: 0, sw: 500, dx: 160, dw: 160 });
  });

  it('keeps the crop inside the picture when looking far up', () => {
    expect(thumbnailCrop(3600, 1800, 0, 89).top).toBe(0);
    expect(thumbnailCrop(3600, 1800, 0, -89).top).toBe(1800 - 562.5);
  });

  it('covers a thumbnail picture and picks the video frame time', () => {
    expect(coverFit(640, 640)).toEqual({ scale: 0.5, dx: 0, dy: -70 });
    expect(videoThumbnailTime(30)).toBe(1);
    expect(videoThumbnailTime(1.5)).toBe(0.75);
    expect(videoThumbnailTime(Number.NaN)).toBe(1);
  });
});

describe('the JPEGs drawn of a picture', () => {
  /** Name, size, quality and the destination of each part: what a drawing makes. */
  const summary = (drawings: JpegDrawing[]) =>
    drawings.map((d) => [d.name, d.width, d.height, d.quality, d.parts.map((p) => [p.sx, p.sy, p.sw, p.sh, p.dx, p.dy, p.dw, p.dh])]);

  it.each([
    ['an oversized panorama: all three copies, the whole picture each', 8000, 4000, 9_000_000, [
      ['full', 6144, 3072, 0.85, [[0, 0, 8000, 4000, 0, 0, 6144, 3072]]],
      ['light', 4096, 2048, 0.8, [[0, 0, 8000, 4000, 0, 0, 4096, 2048]]],
      ['preview', 1024, 512, 0.6, [[0, 0, 8000, 4000, 0, 0, 1024, 512]]],
    ]],
    ['a heavy 1:1 panorama keeps its width; heights are rounded', 3001, 1499, 4_000_000, [
      ['full', 3001, 1499, 0.85, [[0, 0, 3001, 1499, 0, 0, 3001, 1499]]],
      ['preview', 1024, 511, 0.6, [[0, 0, 3001, 1499, 0, 0, 1024, 511]]],
    ]],
    ['a small panorama', 1500, 750, 500_000, []],
    ['a picture without a size', 0, 0, 9_000_000, []],
  ])('%s', (_name, width, height, bytes, expected) => {
    expect(summary(drawingsFor({ kind: 'variants', bytes }, width, height))).toEqual(expected);
  });

  it('draws a thumbnail picture cover-fitted and a panorama around its starting view, wrapped', () => {
    expect(summary(drawingsFor({ kind: 'cover' }, 640, 640))).toEqual([['thumbnail', 320, 180, 0.72, [[0, 0, 640, 640, 0, -70, 320, 320]]]]);
    const [view] = drawingsFor({ kind: 'view', yaw: 90, pitch: 0 }, 3600, 1800);
    expect(view).toMatchObject({ name: 'thumbnail', width: 320, height: 180, quality: 0.72 });
    expect(view.parts).toEqual(wrappedCropParts(3600, thumbnailCrop(3600, 1800, 90, 0)));
    expect(view.parts).toHaveLength(2);
    expect(drawingsFor({ kind: 'view', yaw: 0, pitch: 0 }, 0, 0)).toEqual([]);
  });

  it('draws fixed drawings whatever the size', () => {
    const drawings: JpegDrawing[] = [{ name: 'check', width: 4, height: 2, quality: 0.5, parts: [] }];
    expect(drawingsFor({ kind: 'fixed', drawings }, 0, 0)).toBe(drawings);
  });
});

describe('panorama import', () => {
  it('adds one scene per file, sets the start scene and reports the count', () => {
    const doc = createTourDocument('Tour');
    const stored = { relativePath: 'assets/x', sizeBytes: 10, filePath: '/p/assets/x' };
    const assets = [
      assetRecord('asset-panorama-1', 'panorama', { name: 'Lobby.jpg', type: 'image/jpeg', size: 10 }, stored, 'image/jpeg', 'blob:1'),
      assetRecord('asset-panorama-2', 'panorama', { name: '.jpg', type: 'image/jpeg', size: 10 }, stored, 'image/jpeg'),
    ];
    const { document, sceneIds } = addPanoramaScenes(doc, assets);
    expect(document.scenes.map((s) => s.name)).toEqual(['Lobby', 'Scene 2']);
    expect(document.scenes.every((s) => s.areaId === doc.areas[0].id && s.hotspots.length === 0)).toBe(true);
    expect(document.scenes[0].initialView).toEqual({ yaw: 0, pitch: 0, fov: 75 });
    expect(document.settings.startSceneId).toBe(sceneIds[0]);
    expect(document.assets[0]).toMatchObject({ kind: 'panorama', filePath: '/p/assets/x', objectUrl: 'blob:1', sizeBytes: 10 });
    expect(panoramaImportMessage(1)).toBe('Imported 1 panorama');
    expect(panoramaImportMessage(3)).toBe('Imported 3 panoramas');
    const again = addPanoramaScenes(document, [assets[0]], 'no-such-area');
    expect(again.document.settings.startSceneId).toBe(sceneIds[0]);
  });

  it('names stored files safely and shows progress', () => {
    expect(safeStoredName(' a<b>:c"d/e\\f|g?h*i.jpg ')).toBe('a-b--c-d-e-f-g-h-i.jpg');
    expect(baseName('tour.final.jpg')).toBe('tour.final');
    expect(progressText({ verb: 'Importing', label: 'panoramas', done: 2, total: 5 })).toBe('Importing 2 of 5 panoramas...');
    expect(progressText({ verb: 'Importing', label: 'floorplan', done: 1, total: 1 })).toBe('Importing floorplan...');
    // The share of the current file stored, rounded down, once the storage counts its bytes.
    const withBytes = (written: number, size: number) =>
      progressText({ verb: 'Importing', label: 'panoramas', done: 2, total: 5, bytes: { written, size } });
    expect(withBytes(0, 200)).toBe('Importing 2 of 5 panoramas... 0%');
    expect(withBytes(199, 200)).toBe('Importing 2 of 5 panoramas... 99%');
    expect(withBytes(200, 200)).toBe('Importing 2 of 5 panoramas... 100%');
    expect(withBytes(300, 200)).toBe('Importing 2 of 5 panoramas... 100%');
    expect(withBytes(0, 0)).toBe('Importing 2 of 5 panoramas...');
  });

  it('picks the placeholder palette by category', () => {
    expect(placeholderPalette('Quality').accent).toBe('rgba(245, 158, 11, 0.42)');
    expect(placeholderPalette('SALES').skyTop).toBe('#8a7ba0');
    expect(placeholderPalette(undefined).floorFill).toBe('#252e28');
  });
});
