import { describe, expect, it } from 'vitest';
import type { Hotspot } from '../../../../document/index.ts';
import { documentStartPage, galleryItems, panelPlan, panelSizeClass, type SourceOf } from './content.ts';
import { galleryCounterText, swipeStep, wrapGalleryIndex } from './gallery.ts';
import { panelShift } from './placement.ts';

// Assets with a file; `gone` is named by hotspots but has none.
const FILES: Record<string, string> = {
  photo: 'assets/photo.jpg',
  second: 'assets/second.jpg',
  third: 'data:image/png;base64,AAAA',
  clip: 'assets/clip.webm',
  chime: 'assets/chime.ogg',
  manual: 'assets/manual.pdf',
  tv: 'assets/tv.glb',
};
const sourceOf: SourceOf = (id) => (id ? (FILES[id] ?? '') : '');
const hotspot = (fields: Record<string, unknown>) => ({ id: 'hotspot-x', label: 'Label', position: { yaw: 0, pitch: 0 }, ...fields }) as unknown as Hotspot;

describe('panel size', () => {
  it.each([
    ['small', 'size-small'],
    ['large', 'size-large'],
    ['medium', 'size-medium'],
    ['huge', 'size-medium'],
    [undefined, 'size-medium'],
    [3, 'size-medium'],
  ])('popupSize %o → %s', (popupSize, expected) => {
    expect(panelSizeClass(popupSize)).toBe(expected);
  });
});

describe('panel title and text', () => {
  it.each([
    ['the title first', { type: 'info', title: 'Desk', label: 'L' }, 'Desk'],
    ['else the label', { type: 'image', assetId: 'photo', label: 'Photo' }, 'Photo'],
    ['else the wall text', { type: 'text', label: '', text: 'Hello' }, 'Hello'],
    ['else a fixed word', { type: 'info', label: '' }, 'Hotspot'],
  ])('%s', (_case, fields, title) => {
    expect(panelPlan(hotspot(fields), sourceOf).title).toBe(title);
  });

  it.each([
    ['a description is the text', { type: 'info', description: '**Hi**', subtitle: 'S' }, '', '**Hi**', 'S'],
    ['a blank description counts as none', { type: 'info', description: '  \n ', subtitle: 'Sub' }, '', null, 'Sub'],
    ['without one, the media file name', { type: 'video', assetId: 'clip' }, 'clip.webm', null, 'clip.webm'],
    ['without anything, a fixed text', { type: 'audio', assetId: 'chime' }, '', null, 'No description added.'],
  ])('%s', (_case, fields, assetName, description, fallback) => {
    const plan = panelPlan(hotspot(fields), sourceOf, assetName);
    expect({ description: plan.description, fallback: plan.fallbackText }).toEqual({ description, fallback });
  });

  it('links an info point only to a safe address, with its label or a default one', () => {
    expect(panelPlan(hotspot({ type: 'info', linkUrl: 'example.com', linkLabel: '  Shop ' }), sourceOf).link).toEqual({
      href: 'https://example.com/',
      label: 'Shop',
    });
    expect(panelPlan(hotspot({ type: 'info', linkUrl: 'mailto:a@example.com' }), sourceOf).link?.label).toBe('Visit website');
    expect(panelPlan(hotspot({ type: 'info', linkUrl: 'javascript:alert(1)' }), sourceOf).link).toBeNull();
    expect(panelPlan(hotspot({ type: 'image', assetId: 'photo', linkUrl: 'example.com' }), sourceOf).link).toBeNull();
  });

  it('shows an info point\'s picture only when its file exists', () => {
    expect(panelPlan(hotspot({ type: 'info', imageAssetId: 'photo' }), sourceOf).pictureSource).toBe('assets/photo.jpg');
    expect(panelPlan(hotspot({ type: 'info', imageAssetId: 'gone' }), sourceOf).pictureSource).toBe('');
    expect(panelPlan(hotspot({ type: 'image', assetId: 'photo', imageAssetId: 'second' }), sourceOf).pictureSource).toBe('');
  });
});

describe('panel media block', () => {
  it.each([
    ['a picture with its caption', { type: 'image', assetId: 'photo', caption: ' Front ' }, { kind: 'figure', source: 'assets/photo.jpg', caption: 'Front' }],
    [
      'one usable gallery picture besides a missing one gives a single figure',
      { type: 'image', assetId: 'photo', gallery: [{ assetId: 'gone' }] },
      { kind: 'figure', source: 'assets/photo.jpg', caption: '' },
    ],
    [
      'two usable pictures give a gallery, own picture first',
      { type: 'image', assetId: 'photo', caption: 'One', gallery: [{ assetId: 'gone', caption: 'x' }, { assetId: 'second', caption: 'Two' }] },
      { kind: 'gallery', items: [{ source: 'assets/photo.jpg', caption: 'One' }, { source: 'assets/second.jpg', caption: 'Two' }] },
    ],
    ['a picture whose own file is missing has no block', { type: 'image', assetId: 'gone', gallery: [{ assetId: 'photo' }, { assetId: 'second' }] }, null],
    ['a video with its playing options', { type: 'video', assetId: 'clip', autoplay: true, muted: true }, { kind: 'video', source: 'assets/clip.webm', autoplay: true, loop: false, muted: true }],
    ['a sound', { type: 'audio', assetId: 'chime', autoplay: true }, { kind: 'audio', source: 'assets/chime.ogg' }],
    ['a document at its start page', { type: 'document', assetId: 'manual', startPage: 3 }, { kind: 'document', source: 'assets/manual.pdf', startPage: 3 }],
    ['a model turning by default', { type: 'object', assetId: 'tv' }, { kind: 'model', source: 'assets/tv.glb', autoRotate: true }],
    ['a model held still', { type: 'object', assetId: 'tv', autoRotate: false }, { kind: 'model', source: 'assets/tv.glb', autoRotate: false }],
    ['an info point\'s model', { type: 'info', objectAssetId: 'tv' }, { kind: 'model', source: 'assets/tv.glb', autoRotate: true }],
    ['an info point ignores a stray assetId', { type: 'info', assetId: 'clip' }, null],
    ['a media file that is missing gives no block', { type: 'video', assetId: 'gone' }, null],
    ['navigation has none', { type: 'navigation', targetSceneId: 's', assetId: 'clip' }, null],
  ])('%s', (_case, fields, media) => {
    expect(panelPlan(hotspot(fields), sourceOf).media).toEqual(media);
  });

  it('keeps gallery entries in order and drops those without a file or id', () => {
    const items = galleryItems(
      hotspot({ type: 'image', assetId: 'photo', gallery: [{ assetId: 'third' }, {}, null, { assetId: 'second', caption: 7 }] }),
      sourceOf,
    );
    expect(items.map((item) => item.source)).toEqual(['assets/photo.jpg', 'data:image/png;base64,AAAA', 'assets/second.jpg']);
    expect(items.map((item) => item.caption)).toEqual(['', '', '']);
  });

  it.each([
    [undefined, 1],
    [0, 1],
    [-4, 1],
    [2.6, 3],
    [Number.NaN, 1],
    ['3', 1],
  ])('document start page %o → %d', (startPage, page) => {
    expect(documentStartPage(startPage)).toBe(page);
  });
});

describe('gallery navigation', () => {
  it.each([
    [0, 3, 0],
    [3, 3, 0],
    [-1, 3, 2],
    [-4, 3, 2],
    [7, 3, 1],
    [1, 1, 0],
    [-1, 2, 1],
    [5, 0, 0],
  ])('index %d of %d pictures → %d', (n, count, index) => {
    expect(wrapGalleryIndex(n, count)).toBe(index);
  });

  it('reads the counter from one', () => {
    expect(galleryCounterText(wrapGalleryIndex(-1, 2), 2)).toBe('2 / 2');
    expect(galleryCounterText(0, 2)).toBe('1 / 2');
  });

  it.each([
    [-41, 1],
    [-40, 0],
    [0, 0],
    [40, 0],
    [41, -1],
  ])('a swipe of %d px steps %d', (distance, step) => {
    expect(swipeStep(distance)).toBe(step);
  });
});

describe('the panel beside its marker', () => {
  const bounds = { left: 0, top: 0, width: 800, height: 560 };
  const centred = (width: number, height: number) => ({ left: (800 - width) / 2, top: (560 - height) / 2, width, height });
  it.each([
    ['stays centred when it leaves the marker free', centred(400, 200), { left: 20, top: 20, width: 30, height: 30 }, { x: 0, y: 0 }],
    ['stays centred without a marker', centred(400, 200), null, { x: 0, y: 0 }],
    ['goes above a marker in the middle when it fits there', centred(400, 200), { left: 385, top: 265, width: 30, height: 30 }, { x: 0, y: -(180 - 53) }],
    ['goes below a marker high up', centred(400, 300), { left: 385, top: 150, width: 30, height: 30 }, { x: 0, y: 192 - 130 }],
    ['goes right of a marker when neither above nor below fits', centred(300, 500), { left: 300, top: 265, width: 30, height: 30 }, { x: 342 - 250, y: 0 }],
    ['stays centred when no side has room', centred(700, 500), { left: 385, top: 265, width: 30, height: 30 }, { x: 0, y: 0 }],
  ])('%s', (_title, panel, anchor, shift) => {
    const result = panelShift(panel, anchor, bounds);
    expect({ x: Math.round(result.x), y: Math.round(result.y) }).toEqual(shift);
  });
});
