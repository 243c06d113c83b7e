import { describe, expect, it } from 'vitest';
import {
  applyHotspotPreset,
  captureAppearance,
  createConnectionHotspot,
  createHotspotPreset,
  createHotspot,
  defaultColor,
  hasHotspotCallout,
  hasHotspotPolygon,
  highlightRectangleAround,
  HOTSPOT_ICONS,
  hotspotColor,
  hotspotGlyph,
  landmarkHasContent,
  opensLinkDirectly,
  hotspotIconName,
  isMediaHotspot,
  polygonCenter,
  renameHotspot,
  setArrowDirection,
  setHotspotAppearance,
  setHotspotCallout,
  setHotspotOptions,
  setHotspotPolygon,
  setHotspotPosition,
  setHotspotShape,
  setNavigationTarget,
  setWallText,
  translatePolygon,
} from './index.ts';
import { doc, nav, scene } from './test-fixtures.ts';
import type { DocumentHotspot, Hotspot, ImageHotspot, InfoHotspot, TextHotspot } from './types.ts';

const at = { yaw: 10, pitch: 5 };
const info = (extra: Partial<InfoHotspot> = {}): InfoHotspot => ({ id: 'i', type: 'info', label: 'Info', position: at, ...extra });
const wall = (extra: Partial<TextHotspot> = {}): TextHotspot => ({ id: 't', type: 'text', label: 'Sign', position: at, text: 'Sign', ...extra });
const square = [
  { yaw: -10, pitch: 10 },
  { yaw: 10, pitch: 10 },
  { yaw: 10, pitch: -10 },
  { yaw: -10, pitch: -10 },
];

describe('tables', () => {
  it('has 59 icons with unique names, and falls back to the type icon for default and unknown names', () => {
    expect(HOTSPOT_ICONS).toHaveLength(59);
    expect(new Set(HOTSPOT_ICONS.map((i) => i.name)).size).toBe(59);
    expect(HOTSPOT_ICONS.find((i) => i.name === 'harddrive')?.label).toBe('Hard Drive');
    expect(HOTSPOT_ICONS.find((i) => i.name === 'tool')?.label).toBe('Tool');
    expect(hotspotIconName({ type: 'navigation', iconName: 'default' })).toBe('go');
    expect(hotspotIconName({ type: 'navigation', iconName: 'no-such-icon' })).toBe('go');
    expect(hotspotIconName({ type: 'info', iconName: 'wifi' })).toBe('wifi');
  });

  it('gives each type its default colour and prefers iconColor', () => {
    expect(defaultColor('navigation')).toBe('#f59e0b');
    expect(defaultColor('object')).toBe('#0ea5e9');
    expect(hotspotColor(info())).toBe('#18181b');
    expect(hotspotColor(info({ iconColor: '#dc2626' }))).toBe('#dc2626');
    expect(isMediaHotspot({ type: 'document' })).toBe(true);
    expect(isMediaHotspot({ type: 'info' })).toBe(false);
  });
});

describe('shapes', () => {
  it('treats a hotspot with both callout and a 3-point polygon as a highlight', () => {
    const h = info({ callout: { subtitle: 'x' }, polygon: square.slice(0, 3) });
    expect(hasHotspotPolygon(h)).toBe(true);
    expect(hasHotspotCallout(h)).toBe(false);
    expect(hasHotspotCallout(info({ callout: {} }))).toBe(true);
  });

  it('does not count two points as a highlight and removes them on write', () => {
    const two = info({ polygon: square.slice(0, 2) });
    expect(hasHotspotPolygon(two)).toBe(false);
    expect('polygon' in setHotspotPolygon(two, square.slice(0, 2))).toBe(false);
  });

  it('writing one shape removes the other; wall text takes neither', () => {
    const landmark = setHotspotCallout(info({ polygon: square }), { subtitle: 'a'.repeat(100), poleHeight: 500.4 });
    expect(landmark.polygon).toBeUndefined();
    expect(landmark.callout).toEqual({ subtitle: 'a'.repeat(80), poleHeight: 220 });
    const highlight = setHotspotPolygon(landmark, [{ yaw: 200, pitch: 95.55 }, ...square.slice(1)]);
    expect(highlight.callout).toBeUndefined();
    expect(highlight.polygon?.[0]).toEqual({ yaw: 180, pitch: 89 });
    expect(setHotspotCallout(highlight, null).callout).toBeUndefined();
    const text = wall();
    expect(setHotspotCallout(text, { subtitle: 'x' })).toBe(text);
    expect(setHotspotPolygon(text, square)).toBe(text);
  });

  it('turns a marker into a highlight rectangle around its position, wrapping yaw', () => {
    expect(highlightRectangleAround({ yaw: 175, pitch: 80 })).toEqual([
      { yaw: 163, pitch: 80 },
      { yaw: -173, pitch: 80 },
      { yaw: -173, pitch: 64 },
      { yaw: 163, pitch: 64 },
    ]);
    const h = setHotspotShape(info({ callout: {} }), 'highlight');
    expect(h.polygon).toHaveLength(4);
    expect(h.callout).toBeUndefined();
    expect(setHotspotShape(info({ callout: {} }), 'landmark').callout).toEqual({ subtitle: '' });
    const marker = setHotspotShape(h, 'marker');
    expect(marker.polygon).toBeUndefined();
    expect(marker.callout).toBeUndefined();
  });
});

describe('polygons', () => {
  it('centres a polygon across the back seam', () => {
    expect(polygonCenter([{ yaw: 170, pitch: 0 }, { yaw: -170, pitch: 10 }, { yaw: -175, pitch: 20 }])).toEqual({ yaw: -178.3, pitch: 10 });
    expect(polygonCenter(square)).toEqual({ yaw: 0, pitch: 0 });
  });

  it('moves a highlight whose top point is at pitch 85 up by 10 only by 4', () => {
    const points = [{ yaw: 0, pitch: 85 }, { yaw: 10, pitch: 70 }, { yaw: -10, pitch: 70 }];
    expect(translatePolygon(points, 0, 10).map((p) => p.pitch)).toEqual([89, 74, 74]);
    const h = setHotspotPolygon(info(), points);
    const moved = setHotspotPosition(h, h.position.yaw, h.position.pitch + 10);
    expect(moved.polygon?.map((p) => p.pitch)).toEqual([89, 74, 74]);
    expect(moved.position).toEqual(polygonCenter(moved.polygon!));
  });

  it('moves a highlight whose lowest point is at pitch -85 down by 10 only by 4', () => {
    const points = [{ yaw: 0, pitch: -70 }, { yaw: 10, pitch: -85 }, { yaw: -10, pitch: -80 }];
    expect(translatePolygon(points, 0, -10).map((p) => p.pitch)).toEqual([-74, -89, -84]);
    const h = setHotspotPolygon(info(), points);
    const moved = setHotspotPosition(h, h.position.yaw, h.position.pitch - 10);
    expect(moved.polygon?.map((p) => p.pitch)).toEqual([-74, -89, -84]);
    expect(moved.position).toEqual(polygonCenter(moved.polygon!));
  });

  it('clamps a plain move and keeps a missing coordinate', () => {
    expect(setHotspotPosition(info(), 250, undefined).position).toEqual({ yaw: 180, pitch: 5 });
    expect(setHotspotPosition(info(), undefined, -120).position).toEqual({ yaw: 10, pitch: -90 });
    expect(setHotspotPosition(info(), { pitch: 3 }).position).toEqual({ yaw: 10, pitch: 3 });
  });
});

describe('new hotspots', () => {
  const d = doc([scene('s1'), scene('s2')]);

  it('creates navigation to the first other scene, or to itself named Navigation', () => {
    const h = createHotspot(d, d.scenes[1], 'navigation', 'h', { yaw: 3, pitch: 4 });
    expect(h).toEqual({ id: 'h', iconSize: 44, position: { yaw: 3, pitch: 4 }, type: 'navigation', label: 'Scene s1', targetSceneId: 's1' });
    const alone = doc([scene('only')]);
    expect(createHotspot(alone, alone.scenes[0], 'navigation', 'h', at)).toMatchObject({ label: 'Navigation', targetSceneId: 'only' });
  });

  it('creates the info, link, landmark and wall-text variants', () => {
    expect(createHotspot(d, d.scenes[0], 'info', 'h', at)).toMatchObject({ type: 'info', label: 'Information', title: 'Information' });
    expect(createHotspot(d, d.scenes[0], 'link', 'h', at)).toMatchObject({
      type: 'info', label: 'Visit website', title: 'Website', iconName: 'website', linkUrl: '', linkOpensDirectly: true,
    });
    expect(createHotspot(d, d.scenes[0], 'landmark', 'h', at)).toMatchObject({ iconName: 'building', callout: { subtitle: '10 min drive' } });
    expect(createHotspot(d, d.scenes[0], 'text', 'h', at)).toMatchObject({
      label: 'Wall text', text: 'Your text here', textSize: 56, textColor: '#60a5fa', textAlign: 'center', labelMode: 'hidden',
    });
  });

  it('names a media hotspot after its file without extension, else "New <kind>"', () => {
    const asset = { id: 'asset-video-1', name: 'Walkthrough.final.mp4' };
    expect(createHotspot(d, d.scenes[0], 'video', 'h', at, { asset })).toMatchObject({
      type: 'video', label: 'Walkthrough.final', title: 'Walkthrough.final', assetId: 'asset-video-1', description: '',
    });
    expect(createHotspot(d, d.scenes[0], 'audio', 'h', at, { asset: { id: 'a', name: '' } }).label).toBe('New audio');
  });

  it('spaces map connections by 47 degrees and gives them no icon size', () => {
    const s = scene('s1', [nav('n1', 's2'), nav('n2', 's2')]);
    expect(createConnectionHotspot(s, { id: 's3', name: 'Hall' }, 'h')).toEqual({
      id: 'h', type: 'navigation', label: 'Hall', position: { yaw: -86, pitch: 0 }, targetSceneId: 's3',
    });
  });
});

describe('write rules', () => {
  it('accepts only the options of the type and normalises them', () => {
    const n = nav('n', 's2');
    expect(setHotspotOptions(n, { popupSize: 'large' })).toEqual(n);
    const changed = setHotspotOptions(n, { opacity: 0.123, targetView: { yaw: 200, pitch: -90 }, locked: false, showIn: 'nowhere' as never });
    expect(changed.opacity).toBe(0.3);
    expect(changed.targetView).toEqual({ yaw: 180, pitch: -85, fov: 75 });
    expect(changed.locked).toBe(false);
    expect(changed.showIn).toBeUndefined();
    expect(setHotspotOptions({ ...n, showIn: 'vr' }, { showIn: null }).showIn).toBeUndefined();
  });

  it.each([
    ['x', 1],
    [0, 1],
    [3.6, 4],
    [null, undefined],
  ])('stores startPage %o as %o', (value, expected) => {
    const d: DocumentHotspot = { id: 'd', type: 'document', label: 'D', position: at, assetId: 'pdf', startPage: 7 };
    expect(setHotspotOptions(d, { startPage: value as number }).startPage).toBe(expected);
  });

  it('drops gallery entries without an asset and blank captions, and cuts long captions', () => {
    const img: ImageHotspot = { id: 'g', type: 'image', label: 'G', position: at, assetId: 'a' };
    const next = setHotspotOptions(img, {
      gallery: [{ assetId: 'b', caption: '   ' }, { caption: 'orphan' }, { assetId: 'c', caption: 'x'.repeat(200) }],
      caption: 'y'.repeat(170),
    });
    expect(next.gallery).toEqual([{ assetId: 'b' }, { assetId: 'c', caption: 'x'.repeat(160) }]);
    expect(next.caption).toHaveLength(160);
    expect(setHotspotOptions(next, { gallery: [{ caption: 'none' }], caption: '' })).toEqual(img);
  });

  it('clamps wall-text options and keeps unknown fields', () => {
    const t = { ...wall(), futureField: { keep: true } } as TextHotspot;
    const next = setHotspotOptions(t, { tilt: -75.2, textBackgroundOpacity: 1.234, textWeight: 'regular' });
    expect(next).toMatchObject({ tilt: -60, textBackgroundOpacity: 1, textWeight: 'regular', futureField: { keep: true } });
  });

  it('merges appearance, clamps icon size, and choosing an icon drops the custom image', () => {
    const h = info({ iconAssetId: 'custom', iconName: 'star' });
    const next = setHotspotAppearance(h, { iconName: 'default', iconSize: 80.4 });
    expect(next.iconName).toBeUndefined();
    expect(next.iconAssetId).toBeUndefined();
    expect(next.iconSize).toBe(72);
    expect(setHotspotAppearance(h, { iconSize: 23.6 }).iconAssetId).toBe('custom');
    expect(setHotspotAppearance(h, { iconSize: 23.6 }).iconSize).toBe(24);
  });

  it('applies a preset whole and captures the eight appearance fields', () => {
    const h = info({ iconColor: '#111111', pulse: true, iconSize: 50, label: 'keep' });
    const applied = applyHotspotPreset(h, { iconName: 'wifi', markerShape: 'ring' });
    expect(applied).toEqual(info({ iconName: 'wifi', markerShape: 'ring', label: 'keep' }));
    expect(captureAppearance({ ...h, labelMode: 'always' } as Hotspot)).toEqual({ iconColor: '#111111', pulse: true, iconSize: 50, labelMode: 'always' });
  });

  it('renames with leading blanks removed; info hotspots also get the title', () => {
    expect(renameHotspot(info(), '   Lobby ')).toMatchObject({ label: 'Lobby ', title: 'Lobby ' });
    expect(renameHotspot(nav('n', 's'), '  ')).toMatchObject({ label: 'Untitled Hotspot' });
    expect('title' in renameHotspot(nav('n', 's'), 'x')).toBe(false);
  });

  it('edits wall text: subtitle alone keeps the label, text replaces it, size is clamped', () => {
    expect(setWallText(wall(), { subtitle: 'Sub' })).toMatchObject({ label: 'Sign', subtitle: 'Sub' });
    expect(setWallText(wall(), { text: 'Exit', textSize: 100 })).toMatchObject({ label: 'Exit', text: 'Exit', textSize: 96 });
    expect(setWallText(info(), { text: 'nope' })).toEqual(info());
  });

  it('picks move within an area and jump across areas, keeping an existing style', () => {
    const d = doc([scene('a', [], { areaId: 'area-a' }), scene('b', [], { areaId: 'area-a' }), scene('c', [], { areaId: 'area-b' })], {
      areas: [{ id: 'area-a', name: 'A' }, { id: 'area-b', name: 'B' }],
    });
    expect(setNavigationTarget(d, d.scenes[0], nav('n', 'x'), 'b').navigationStyle).toBe('move');
    expect(setNavigationTarget(d, d.scenes[0], nav('n', 'x'), 'c').navigationStyle).toBe('jump');
    expect(setNavigationTarget(d, d.scenes[0], nav('n', 'x', { navigationStyle: 'arrow' }), 'c')).toMatchObject({
      navigationStyle: 'arrow', targetSceneId: 'c',
    });
  });

  it.each([
    [-45, 315],
    [360, 0],
    [359.6, 0],
    [722.2, 2],
  ])('stores arrow direction %d as %d', (input, expected) => {
    expect(setArrowDirection(nav('n', 's'), input).arrowDirection).toBe(expected);
  });
});

describe('click behaviour', () => {
  it('opens a link directly only for an info hotspot with a safe address', () => {
    expect(opensLinkDirectly(info({ linkOpensDirectly: true, linkUrl: 'example.com' }))).toBe(true);
    expect(opensLinkDirectly(info({ linkOpensDirectly: true, linkUrl: 'javascript:alert(1)' }))).toBe(false);
    expect(opensLinkDirectly(info({ linkOpensDirectly: false, linkUrl: 'example.com' }))).toBe(false);
  });

  it('gives an info landmark content only with text, a safe link or a model', () => {
    expect(landmarkHasContent(info({ callout: {}, description: '  ' }))).toBe(false);
    expect(landmarkHasContent(info({ callout: {}, linkUrl: 'ftp://x.example.com' }))).toBe(false);
    expect(landmarkHasContent(info({ callout: {}, description: 'Hi' }))).toBe(true);
    expect(landmarkHasContent(info({ callout: {}, objectAssetId: 'm' }))).toBe(true);
    expect(landmarkHasContent(nav('n', 's', { callout: {} }))).toBe(true);
  });

  it('shows the Landmark glyph for a landmark without its own icon', () => {
    expect(hotspotGlyph(info({ callout: {} }))).toBe('Landmark');
    expect(hotspotGlyph(info({ callout: {}, iconName: 'building' }))).toBe('Building2');
    expect(hotspotGlyph(wall())).toBe('Type');
  });
});

describe('presets', () => {
  it('captures the appearance under a name that is never blank', () => {
    expect(createHotspotPreset('preset-1', '  ', info({ iconName: 'star', pulse: false }))).toEqual({
      id: 'preset-1', name: 'Style', appearance: { iconName: 'star', pulse: false },
    });
  });
});
