import { describe, expect, it } from 'vitest';
import type { Hotspot } from '../../../../../document/index.ts';
import { wrapGalleryIndex } from '../gallery.ts';
import { clampZoom, flatFit, frameLayout, loadingText, regionAt, vrPanelContent } from './layout.ts';

const hotspot = (fields: Record<string, unknown>) => ({ id: 'h', position: { yaw: 0, pitch: 0 }, label: '', ...fields }) as unknown as Hotspot;
const FILES: Record<string, string> = { model: 'm.glb', pic: 'p.jpg', pic2: 'q.jpg', doc: 'd.pdf' };
const sourceOf = (id: string | undefined) => (id ? (FILES[id] ?? '') : '');

describe('what the in-world panel attaches', () => {
  it.each([
    ['an info point with a model and a picture shows the model', { type: 'info', objectAssetId: 'model', imageAssetId: 'pic' }, { kind: 'model', source: 'm.glb' }],
    ['an info point with only a picture shows the picture', { type: 'info', imageAssetId: 'pic' }, { kind: 'image', source: 'p.jpg' }],
    ['an info point whose model file is missing falls back to its picture', { type: 'info', objectAssetId: 'gone', imageAssetId: 'pic' }, { kind: 'image', source: 'p.jpg' }],
    ['an object shows its model', { type: 'object', assetId: 'model' }, { kind: 'model', source: 'm.glb' }],
    ['a picture point shows its picture', { type: 'image', assetId: 'pic' }, { kind: 'image', source: 'p.jpg' }],
    ['a document point shows its document', { type: 'document', assetId: 'doc' }, { kind: 'document', source: 'd.pdf' }],
    ['a video point shows the card alone', { type: 'video', assetId: 'pic' }, null],
    ['a plain info point shows the card alone', { type: 'info' }, null],
  ])('%s', (_title, fields, expected) => {
    expect(vrPanelContent(hotspot(fields), sourceOf).attachment).toEqual(expected);
  });

  it('takes the title, a plain description and the gallery of a picture point', () => {
    const content = vrPanelContent(
      hotspot({ type: 'image', assetId: 'pic', label: 'Label', description: 'See **this** [site](https://example.com)', gallery: [{ assetId: 'pic2' }, { assetId: 'gone' }] }),
      sourceOf,
    );
    expect(content.title).toBe('Label');
    expect(content.description).toBe('See this site');
    expect(content.gallery).toEqual(['p.jpg', 'q.jpg']);
  });

  it('says so when there is no description', () => {
    expect(vrPanelContent(hotspot({ type: 'info', title: 'Desk' }), sourceOf)).toMatchObject({ title: 'Desk', description: 'No description added.' });
  });
});

describe('the panel frame and its buttons', () => {
  it('keeps the zoom within 0.4…3', () => {
    expect([clampZoom(3.2), clampZoom(0.1), clampZoom(1.3)]).toEqual([3, 0.4, 1.3]);
  });

  it.each([
    ['a wide picture fills the width', 2, { width: 0.95, height: 0.475 }],
    ['a portrait page fits the height', 0.5, { width: 0.39, height: 0.78 }],
  ])('%s', (_title, aspect, expected) => {
    const fit = flatFit(aspect);
    expect(fit.width).toBeCloseTo(expected.width, 9);
    expect(fit.height).toBeCloseTo(expected.height, 9);
  });

  it('offers explode only without a pager, and close only in full screen', () => {
    const actions = (options: Parameters<typeof frameLayout>[2]) => frameLayout(1.05, 0.8, options).buttons.map((b) => b.action).sort();
    expect(actions({ fullscreen: false, explodable: true, exploded: false, pager: null })).toEqual(['explode', 'fullscreen', 'zoomIn', 'zoomOut']);
    expect(actions({ fullscreen: false, explodable: true, exploded: false, pager: '1 / 3' })).toEqual(['fullscreen', 'nextPage', 'prevPage', 'zoomIn', 'zoomOut']);
    expect(actions({ fullscreen: true, explodable: false, exploded: false, pager: null })).toEqual(['close', 'fullscreen', 'zoomIn', 'zoomOut']);
  });

  it('finds the button under a hit by its texture coordinates, bounds included', () => {
    const { regions, width, height, buttons } = frameLayout(1.05, 0.8, { fullscreen: false, explodable: false, exploded: false, pager: '1 / 3' });
    const prev = buttons.find((b) => b.action === 'prevPage')!;
    const centre = (b: typeof prev) => [(b.x + b.size / 2) / width, 1 - (b.y + b.size / 2) / height] as const;
    expect(regionAt(regions, ...centre(prev))).toBe('prevPage');
    expect(regionAt(regions, prev.x / width, centre(prev)[1])).toBe('prevPage');
    expect(regionAt(regions, 0.5, 0.5)).toBeNull();
    const zoomIn = buttons.find((b) => b.action === 'zoomIn')!;
    expect(regionAt(regions, ...centre(zoomIn))).toBe('zoomIn');
  });

  it('pages back from the first picture to the last', () => {
    expect([wrapGalleryIndex(0 - 1, 3), wrapGalleryIndex(2 + 1, 3), (0 - 1) % 3]).toEqual([2, 0, -1]);
  });
});

describe('the loading card', () => {
  it.each([
    [{ loaded: 0, total: 0, done: false }, 'Loading 3D model...'],
    [{ loaded: 45, total: 100, done: false }, 'Loading 3D model... 45%'],
    [{ loaded: 100, total: 100, done: true }, 'Preparing 3D model...'],
  ])('reads %j as %s', (progress, text) => {
    expect(loadingText('3D model', progress)).toBe(text);
  });
});
