import { describe, expect, it } from 'vitest';
import type { Hotspot, TourAsset } from '../../../document/index.ts';
import { entranceAction, entranceMode, hotspotOpacity, mediaAssetForHotspot, meshVisibleIn, revealDelayMs, showInOf } from './style.ts';
import { directionalVolumeStep } from './sounds.ts';

describe('hotspot presentation', () => {
  it('staggers reveals by 70 ms up to 420 ms', () => {
    expect(Array.from({ length: 10 }, (_, n) => revealDelayMs(n))).toEqual([0, 70, 140, 210, 280, 350, 420, 420, 420, 420]);
  });

  it.each([
    [false, { x: 0.5, y: 0 }, true, false, 'reveal'],
    [false, { x: 1.2, y: 0 }, true, false, 'none'],
    [true, { x: 1.2, y: 0 }, true, false, 'none'],
    [true, { x: 1.31, y: 0 }, true, false, 'await'],
    [true, { x: 0, y: 0 }, true, true, 'await'],
    [true, { x: 0, y: 0 }, false, false, 'await'],
    [false, { x: 0, y: 0 }, true, true, 'none'],
  ])('revealed %s at %j shown %s covered %s → %s', (revealed, projected, shown, covered, action) => {
    expect(entranceAction(revealed, projected, shown, covered)).toBe(action);
  });

  it('reads entrance, opacity and where a hotspot shows', () => {
    expect(entranceMode('fade', false)).toBe('fade');
    expect(entranceMode('bounce', false)).toBe('pop');
    expect(entranceMode('pop', true)).toBe('off');
    expect(hotspotOpacity(0.1)).toBe(0.3);
    expect(hotspotOpacity('x')).toBe(1);
    expect(showInOf({ showIn: 'vr' })).toBe('vr');
    expect(showInOf({})).toBe('all');
    expect(meshVisibleIn('all', false, false)).toBe(false);
    expect(meshVisibleIn('all', false, true)).toBe(true);
    expect(meshVisibleIn('browser', true, true)).toBe(false);
    expect(meshVisibleIn('vr', true, false)).toBe(true);
  });

  it('raises a directional sound from 15 % behind towards full volume when faced', () => {
    let volume = 0.3;
    for (let i = 0; i < 200; i++) volume = directionalVolumeStep(volume, -1);
    expect(volume).toBeCloseTo(0.15, 3);
    for (let i = 0; i < 200; i++) volume = directionalVolumeStep(volume, 1);
    expect(volume).toBeCloseTo(1, 3);
  });
});

describe('media asset of a hotspot', () => {
  const assets = ['model', 'photo', 'clip', 'sound', 'manual'].map(
    (id): TourAsset => ({ id, name: `${id} file`, kind: 'image', relativePath: `assets/${id}` }),
  );
  it.each([
    ['an info hotspot takes its object asset', { type: 'info', objectAssetId: 'model' }, 'model'],
    ['an info hotspot without one has none', { type: 'info' }, undefined],
    ['an info hotspot ignores a stray assetId', { type: 'info', assetId: 'photo' }, undefined],
    ['an image hotspot takes its asset', { type: 'image', assetId: 'photo' }, 'photo'],
    ['a video hotspot takes its asset', { type: 'video', assetId: 'clip' }, 'clip'],
    ['an audio hotspot takes its asset', { type: 'audio', assetId: 'sound' }, 'sound'],
    ['a document hotspot takes its asset', { type: 'document', assetId: 'manual' }, 'manual'],
    ['an object hotspot takes its asset', { type: 'object', assetId: 'model' }, 'model'],
    ['a media hotspot ignores objectAssetId', { type: 'image', objectAssetId: 'model' }, undefined],
    ['an id the tour does not have names none', { type: 'video', assetId: 'gone' }, undefined],
    ['an empty id names none', { type: 'image', assetId: '' }, undefined],
    ['a navigation hotspot has none', { type: 'navigation', assetId: 'photo', objectAssetId: 'model' }, undefined],
  ])('%s', (_title, hotspot, expected) => {
    expect(mediaAssetForHotspot(hotspot as Partial<Hotspot>, assets)?.id).toBe(expected);
  });
});
