import { describe, expect, it } from 'vitest';
import { HOTSPOT_TYPES, type Hotspot } from '../../../document/index.ts';
import { HOTSPOT_HANDLERS, handlerFor, linkedSceneIds, modelAssetIds, type HotspotActions, type HotspotHandlerTable } from './handlers.ts';

const at = { position: { yaw: 0, pitch: 0 }, label: '' };
const hotspot = (fields: Record<string, unknown>) => ({ id: 'h', ...at, ...fields }) as unknown as Hotspot;
const square = [{ yaw: 0, pitch: 0 }, { yaw: 10, pitch: 0 }, { yaw: 10, pitch: 10 }];

function recordingActions(): { act: HotspotActions; done: string[] } {
  const done: string[] = [];
  const act: HotspotActions = {
    showPanel: (h) => done.push(`panel ${h.id}`),
    openLink: (url) => done.push(`link ${url}`),
    followLink: (h) => done.push(`follow ${h.targetSceneId}`),
    showLinkPreview: (h) => done.push(`preview ${h.targetSceneId}`),
    hideLinkPreview: () => done.push('hide preview'),
    linkPreviewsEnabled: () => true,
    showVrPanel: (h) => done.push(`vr panel ${h.id}`),
    toggleWallVideo: (h) => done.push(`toggle ${h.id}`),
  };
  return { act, done };
}

describe('the handler table', () => {
  it('has one handler for every kind, and the type check refuses a table that misses one', () => {
    expect(Object.keys(HOTSPOT_HANDLERS).sort()).toEqual([...HOTSPOT_TYPES].sort());
    const { object: _object, ...withoutObject } = HOTSPOT_HANDLERS;
    // @ts-expect-error a table without a handler for 3D objects is not a handler table
    const incomplete: HotspotHandlerTable = withoutObject;
    expect(incomplete).not.toHaveProperty('object');
  });
});

describe('hotspot forms', () => {
  it.each([
    ['a link', { type: 'navigation', targetSceneId: 's' }, 'marker'],
    ['a floor ring', { type: 'navigation', navigationStyle: 'move' }, 'floorRing'],
    ['a floor arrow', { type: 'navigation', navigationStyle: 'arrow' }, 'floorArrow'],
    ['a standing arrow', { type: 'navigation', navigationStyle: 'pointer' }, 'standingArrow'],
    ['a landmark link', { type: 'navigation', navigationStyle: 'arrow', callout: {} }, 'landmark'],
    ['a highlight', { type: 'image', polygon: square }, 'highlight'],
    ['wall text, even with a callout', { type: 'text', callout: {} }, 'wallText'],
    ['a wall video before its callout', { type: 'video', onWall: true, callout: {} }, 'wallVideo'],
    ['a video point', { type: 'video' }, 'marker'],
    ['an unknown kind', { type: 'hologram' }, 'marker'],
  ])('%s is drawn as %s', (_title, fields, form) => {
    const h = hotspot(fields);
    expect(handlerFor(h).form(h)).toBe(form);
  });
});

describe('hotspot activation and pointing', () => {
  it.each([
    ['a link follows without its preview', { type: 'navigation', targetSceneId: 's2' }, false, ['hide preview', 'follow s2']],
    ['an info point opens its panel', { type: 'info' }, false, ['panel h']],
    ['an info point opening its link directly', { type: 'info', linkUrl: 'example.com', linkOpensDirectly: true }, false, ['link https://example.com/']],
    ['a video on the wall starts or stops in place', { type: 'video', onWall: true }, false, ['toggle h']],
    ['a video point opens its panel', { type: 'video' }, false, ['panel h']],
    ['wall text opens its panel', { type: 'text' }, false, ['panel h']],
  ])('activating %s', (_title, fields, _flat, expected) => {
    const { act, done } = recordingActions();
    const h = hotspot(fields);
    handlerFor(h).activate(h, act);
    expect(done).toEqual(expected);
  });

  it.each([
    ['a link follows', { type: 'navigation', targetSceneId: 's2' }, ['follow s2']],
    ['an info point opening its link directly opens the in-world panel', { type: 'info', linkUrl: 'example.com', linkOpensDirectly: true }, ['vr panel h']],
    ['a picture opens the in-world panel', { type: 'image' }, ['vr panel h']],
    ['a model opens the in-world panel', { type: 'object' }, ['vr panel h']],
    ['a video on the wall starts or stops in place', { type: 'video', onWall: true }, ['toggle h']],
    ['a video point opens the in-world panel', { type: 'video' }, ['vr panel h']],
    ['an unknown kind opens the in-world panel', { type: 'hologram' }, ['vr panel h']],
  ])('selecting %s in VR', (_title, fields, expected) => {
    const { act, done } = recordingActions();
    const h = hotspot(fields);
    handlerFor(h).activateInVr(h, act);
    expect(done).toEqual(expected);
  });

  it.each([
    ['a link shows its preview', { type: 'navigation', targetSceneId: 's2' }, ['preview s2']],
    ['an image point opens its panel', { type: 'image' }, ['panel h']],
    ['wall text does nothing', { type: 'text' }, []],
    ['a direct link does nothing', { type: 'info', linkUrl: 'example.com', linkOpensDirectly: true }, []],
    ['an empty info landmark does nothing', { type: 'info', callout: {} }, []],
  ])('pointing at %s', (_title, fields, expected) => {
    const { act, done } = recordingActions();
    const h = hotspot(fields);
    handlerFor(h).hover(h, {} as HTMLElement, act);
    expect(done).toEqual(expected);
  });

  it('takes a first tap as pointing only on links whose preview is on', () => {
    const { act } = recordingActions();
    const link = hotspot({ type: 'navigation', targetSceneId: 's' });
    const quiet = hotspot({ type: 'navigation', targetSceneId: 's', previewOnHover: false });
    const image = hotspot({ type: 'image' });
    expect([link, quiet, image].map((h) => handlerFor(h).pointsOnFirstTap(h, act))).toEqual([true, false, false]);
  });
});

describe('what a scene warms and plays', () => {
  const hotspots = [
    hotspot({ type: 'navigation', targetSceneId: 'b' }),
    hotspot({ type: 'navigation', targetSceneId: 'a' }),
    hotspot({ type: 'navigation', targetSceneId: 'b' }),
    hotspot({ type: 'object', assetId: 'model-1' }),
    hotspot({ type: 'info', objectAssetId: 'model-2' }),
    hotspot({ type: 'info' }),
    hotspot({ type: 'audio', assetId: 'song', autoplay: true, directional: true }),
    hotspot({ type: 'audio', assetId: 'quiet' }),
  ];
  it('links each linked scene once in hotspot order, and the models shown', () => {
    expect(linkedSceneIds(hotspots)).toEqual(['b', 'a']);
    expect(modelAssetIds(hotspots)).toEqual(['model-1', 'model-2']);
  });
  it('plays only the sounds that start by themselves', () => {
    expect(hotspots.map((h) => handlerFor(h).sceneSound(h))).toEqual([
      null, null, null, null, null, null, { assetId: 'song', loop: false, directional: true }, null,
    ]);
  });
});
