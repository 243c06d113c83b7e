import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { Hotspot, TourAsset, TourDocument } from '../model.ts';
import {
  attachGalleryPicture,
  attachInfoPicture,
  attachMarkerImage,
  attachModel,
  editLandmark,
  editWallText,
  renameHotspot,
  setAppearance,
  setArrow,
  setInfoContent,
  setLocked,
  setMediaContent,
  setNavigationStyle,
  setOptions,
  setTarget,
  setTransition,
  turnIntoHighlight,
  turnIntoMarker,
} from './hotspots.ts';
import { copyHotspot } from './hotspotCopies.ts';
import { applyHotspotStyle, applyInfoTemplate, deleteHotspotStyle, saveHotspotStyle, styleNameTaken, suggestedStyleName } from './hotspotStyles.ts';
import type { EditResult } from './result.ts';

const at = (yaw: number, pitch = 0) => ({ yaw, pitch });

/** One scene of every kind of hotspot, and a second scene in another area. */
function room(): TourDocument {
  const hotspots: Hotspot[] = [
    { id: 'nav', type: 'navigation', label: 'To yard', position: at(176, 5), targetSceneId: 'yard' },
    { id: 'info', type: 'info', label: 'Desk', title: 'Desk', description: 'Old', position: at(0) },
    { id: 'text', type: 'text', label: 'Exit', text: 'Exit', position: at(10) },
    { id: 'pic', type: 'image', label: 'Photo', assetId: 'a1', position: at(20), gallery: [{ assetId: 'a0' }] },
  ];
  return {
    ...createTourDocument('Room'),
    areas: [{ id: 'in', name: 'Inside' }, { id: 'out', name: 'Outside' }],
    scenes: [
      { id: 'hall', name: 'Hall', areaId: 'in', panoramaAssetId: 'p', hotspots },
      { id: 'yard', name: 'Yard', areaId: 'out', panoramaAssetId: 'p', hotspots: [] },
      { id: 'shed', name: 'Shed', areaId: 'in', panoramaAssetId: 'p', hotspots: [] },
    ],
  };
}

const hotspot = (result: EditResult | null, id: string, sceneIndex = 0) => result?.document.scenes[sceneIndex].hotspots.find((h) => h.id === id);
const picture = (name: string): TourAsset => ({ id: `asset-${name}`, name, kind: 'image', relativePath: `assets/${name}` });

describe('hotspot edits: effect and message', () => {
  const d = room();
  it.each<[string, EditResult | null, string, string, Record<string, unknown>]>([
    ['rename', renameHotspot(d, 'hall', 'info', '  Counter'), 'Updated hotspot', 'info', { label: 'Counter', title: 'Counter' }],
    ['rename to nothing', renameHotspot(d, 'hall', 'nav', ''), 'Updated hotspot', 'nav', { label: 'Untitled Hotspot' }],
    ['appearance', setAppearance(d, 'hall', 'nav', { iconSize: 99, pulse: true }), 'Updated hotspot appearance', 'nav', { iconSize: 72, pulse: true }],
    ['options', setOptions(d, 'hall', 'pic', { popupSize: 'large', showIn: 'vr' }), 'Updated hotspot options', 'pic', { popupSize: 'large', showIn: 'vr' }],
    ['lock', setLocked(d, 'hall', 'text', true), 'Updated hotspot options', 'text', { locked: true }],
    ['info content', setInfoContent(d, 'hall', 'info', { linkUrl: 'https://example.org', linkLabel: 'Go' }), 'Updated hotspot information', 'info', { linkUrl: 'https://example.org', linkLabel: 'Go', description: 'Old' }],
    ['info template', applyInfoTemplate(d, 'hall', 'info', 'Access'), 'Updated hotspot information', 'info', { description: 'Access is limited to authorized personnel. Check in before proceeding.' }],
    ['media content', setMediaContent(d, 'hall', 'pic', { title: 'Mill', assetId: 'a2' }), 'Updated media hotspot', 'pic', { title: 'Mill', assetId: 'a2' }],
    ['wall text', editWallText(d, 'hall', 'text', { text: 'Way out', textSize: 10 }), 'Updated wall text', 'text', { text: 'Way out', label: 'Way out', textSize: 24 }],
    ['into a landmark', editLandmark(d, 'hall', 'info'), 'Turned the hotspot into a landmark', 'info', { callout: { subtitle: '' } }],
    ['navigation target across areas', setTarget(d, 'hall', 'nav', 'yard'), 'Updated navigation target', 'nav', { targetSceneId: 'yard', navigationStyle: 'jump' }],
    ['navigation target in the area', setTarget(d, 'hall', 'nav', 'shed'), 'Updated navigation target', 'nav', { targetSceneId: 'shed', navigationStyle: 'move' }],
    ['navigation style', setNavigationStyle(d, 'hall', 'nav', 'arrow'), 'Updated navigation style', 'nav', { navigationStyle: 'arrow' }],
    ['arrow direction', setArrow(d, 'hall', 'nav', -90), 'Updated arrow direction', 'nav', { arrowDirection: 270 }],
    ['transition', setTransition(d, 'hall', 'nav', { transitionEffect: 'fade', transitionSpeedMs: 900 }), 'Updated navigation transition', 'nav', { transitionEffect: 'fade', transitionSpeedMs: 900 }],
  ])('%s', (_name, result, message, id, fields) => {
    expect(result?.message).toBe(message);
    expect(hotspot(result, id)).toMatchObject(fields);
  });

  it('a cleared link address goes, a cleared description stays as an empty text', () => {
    const withLink = setInfoContent(d, 'hall', 'info', { linkUrl: 'https://example.org' })!.document;
    const cleared = hotspot(setInfoContent(withLink, 'hall', 'info', { linkUrl: '', description: '' }), 'info')!;
    expect(cleared).not.toHaveProperty('linkUrl');
    expect(cleared).toHaveProperty('description', '');
  });

  it.each<[string, EditResult | null]>([
    ['info content on a navigation hotspot', setInfoContent(d, 'hall', 'nav', { description: 'x' })],
    ['media content on an info hotspot', setMediaContent(d, 'hall', 'info', { title: 'x' })],
    ['wall text on an info hotspot', editWallText(d, 'hall', 'info', { text: 'x' })],
    ['navigation style on an info hotspot', setNavigationStyle(d, 'hall', 'info', 'arrow')],
    ['a target that does not exist', setTarget(d, 'hall', 'nav', 'gone')],
    ['a landmark of wall text', editLandmark(d, 'hall', 'text')],
    ['a highlight of wall text', turnIntoHighlight(d, 'hall', 'text')],
    ['a hotspot of another scene', renameHotspot(d, 'yard', 'info', 'x')],
    ['a hotspot that is gone', setAppearance(d, 'hall', 'gone', { pulse: true })],
  ])('changes nothing: %s', (_name, result) => {
    expect(result).toBeNull();
  });
});

describe('hotspot shapes', () => {
  it('a landmark card edit after the first says "Updated landmark"', () => {
    const landmark = editLandmark(room(), 'hall', 'info')!.document;
    const result = editLandmark(landmark, 'hall', 'info', { poleHeight: 500, cardColor: '#ff0000' });
    expect(result?.message).toBe('Updated landmark');
    expect(hotspot(result, 'info')?.callout).toEqual({ subtitle: '', poleHeight: 220, cardColor: '#ff0000' });
  });

  it('highlight, then back to a marker: outline and card go', () => {
    const highlight = turnIntoHighlight(room(), 'hall', 'info')!;
    expect(highlight.message).toBe('Turned the hotspot into a highlight');
    expect(hotspot(highlight, 'info')?.polygon?.length).toBeGreaterThanOrEqual(3);
    const marker = turnIntoMarker(highlight.document, 'hall', 'info')!;
    expect(marker.message).toBe('Turned the hotspot back into a marker');
    expect(hotspot(marker, 'info')).not.toHaveProperty('polygon');
    expect(hotspot(marker, 'info')).not.toHaveProperty('callout');
  });
});

describe('attaching uploaded files', () => {
  const d = room();
  it.each<[string, EditResult | null, string, string, Record<string, unknown>]>([
    ['marker image', attachMarkerImage(d, 'hall', 'nav', picture('pin.png')), 'Set pin.png as the marker image', 'nav', { iconAssetId: 'asset-pin.png' }],
    ['info picture', attachInfoPicture(d, 'hall', 'info', picture('desk.jpg')), 'Added desk.jpg to the popup', 'info', { imageAssetId: 'asset-desk.jpg' }],
    ['gallery picture', attachGalleryPicture(d, 'hall', 'pic', picture('b.jpg')), 'Added b.jpg to the gallery', 'pic', { gallery: [{ assetId: 'a0' }, { assetId: 'asset-b.jpg' }] }],
    ['3D model', attachModel(d, 'hall', 'info', { ...picture('tv.glb'), kind: 'object' }, 'tv'), 'Attached 3D model tv', 'info', { objectAssetId: 'asset-tv.glb' }],
  ])('%s: the asset joins the library in the same edit', (_name, result, message, id, fields) => {
    expect(result?.message).toBe(message);
    expect(hotspot(result, id)).toMatchObject(fields);
    expect(result?.document.assets).toHaveLength(1);
  });

  it('a 3D model selects its hotspot', () => {
    expect(attachModel(d, 'hall', 'info', picture('tv.glb'), 'tv')?.select).toEqual({ hotspotId: 'info' });
  });

  it.each<[string, EditResult | null]>([
    ['info picture on an image hotspot', attachInfoPicture(d, 'hall', 'pic', picture('x.jpg'))],
    ['gallery picture on an info hotspot', attachGalleryPicture(d, 'hall', 'info', picture('x.jpg'))],
    ['a marker for a hotspot that is gone', attachMarkerImage(d, 'hall', 'gone', picture('x.jpg'))],
  ])('adds nothing, not even the asset: %s', (_name, result) => {
    expect(result).toBeNull();
  });
});

describe('duplicating and copying a hotspot', () => {
  it('here: named a copy, 8° to the right across the seam, selected', () => {
    const result = copyHotspot(room(), 'hall', 'nav', 'hall')!;
    expect(result.message).toBe('Duplicated the hotspot');
    const copy = result.document.scenes[0].hotspots[4];
    expect(copy).toMatchObject({ label: 'To yard copy', position: { yaw: -176, pitch: 5 }, targetSceneId: 'yard' });
    expect(copy.id).not.toBe('nav');
    expect(result.select).toEqual({ hotspotId: copy.id });
  });

  it('a highlight copy moves its outline along', () => {
    const highlight = turnIntoHighlight(room(), 'hall', 'info')!.document;
    const original = highlight.scenes[0].hotspots[1];
    const copy = copyHotspot(highlight, 'hall', 'info', 'hall')!.document.scenes[0].hotspots[4];
    expect(copy.polygon?.map((p) => p.yaw)).toEqual(original.polygon?.map((p) => p.yaw + 8));
  });

  it('into another scene: same label and place; a link to that scene is retargeted to the first other scene', () => {
    const result = copyHotspot(room(), 'hall', 'nav', 'yard')!;
    expect(result.message).toBe('Copied the hotspot to Yard');
    expect(result.select).toBeUndefined();
    expect(result.document.scenes[1].hotspots[0]).toMatchObject({ label: 'To yard', position: { yaw: 176, pitch: 5 }, targetSceneId: 'hall' });
  });

  it('the copy shares nothing with the original', () => {
    const result = copyHotspot(room(), 'hall', 'pic', 'yard')!;
    const [original, copy] = [result.document.scenes[0].hotspots[3], result.document.scenes[1].hotspots[0]];
    expect(copy.position).not.toBe(original.position);
    expect((copy as { gallery: unknown }).gallery).not.toBe((original as { gallery: unknown }).gallery);
  });

  it('into a scene that is gone: nothing', () => {
    expect(copyHotspot(room(), 'hall', 'nav', 'gone')).toBeNull();
  });
});

describe('saved styles', () => {
  it('saves, refuses a taken name, applies and deletes', () => {
    const styled = setAppearance(room(), 'hall', 'nav', { iconColor: '#112233', iconSize: 60 })!.document;
    expect(suggestedStyleName(styled)).toBe('Style 1');
    const saved = saveHotspotStyle(styled, 'hall', 'nav', '  Blue  ')!;
    expect(saved.message).toBe('Saved style "Blue" - apply it to any hotspot from Appearance');
    const preset = saved.document.hotspotPresets![0];
    expect(preset).toMatchObject({ name: 'Blue', appearance: { iconColor: '#112233', iconSize: 60 } });
    expect(preset.id).toMatch(/^preset-/);
    expect(suggestedStyleName(saved.document)).toBe('Style 2');
    expect(styleNameTaken(saved.document, 'Blue ')).toBe(true);
    expect(saveHotspotStyle(saved.document, 'hall', 'info', 'Blue')).toBeNull();

    const applied = applyHotspotStyle(saved.document, 'hall', 'info', preset.id)!;
    expect(applied.message).toBe('Updated hotspot appearance');
    expect(hotspot(applied, 'info')).toMatchObject({ iconColor: '#112233', iconSize: 60 });

    const deleted = deleteHotspotStyle(applied.document, preset.id)!;
    expect(deleted.message).toBe('Deleted style "Blue"');
    expect(deleted.document.hotspotPresets).toEqual([]);
  });

  it('a blank name becomes "Style"', () => {
    expect(saveHotspotStyle(room(), 'hall', 'nav', '   ')!.document.hotspotPresets![0].name).toBe('Style');
  });
});
