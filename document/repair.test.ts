import { describe, expect, it } from 'vitest';
import { defaultAiBot, defaultGuidedTour, defaultViewer, defaultWelcomePage, normalizeTourDocument, repairTourDocument } from './index.ts';
import { doc, nav, scene } from './test-fixtures.ts';
import type { Hotspot, TextHotspot, TourAsset, TourDocument } from './types.ts';

function repairedHotspot(h: object): Record<string, unknown> {
  const d = normalizeTourDocument(doc([scene('s', [h as unknown as Hotspot])]));
  return d.scenes[0].hotspots[0] as unknown as Record<string, unknown>;
}

describe('normalizeTourDocument', () => {
  it('gives a document without areas the area General and puts every scene without areaId into it', () => {
    const input = doc([scene('s1'), scene('s2', [], { areaId: 'stale' })]);
    delete (input as Partial<TourDocument>).areas;
    const d = normalizeTourDocument(input);
    expect(d.areas).toEqual([{ id: 'area-general', name: 'General' }]);
    expect(d.scenes[0].areaId).toBe('area-general');
    expect(d.scenes[1].areaId).toBe('stale');
    expect(input.scenes[0].areaId).toBeUndefined();
  });

  it('fills missing tour-wide records and keeps present ones as they are', () => {
    const input = doc([]) as Partial<TourDocument>;
    delete input.welcomePage;
    delete input.aiBot;
    delete input.guidedTour;
    input.training = { enabled: true } as TourDocument['training'];
    input.viewer = { buttons: { vr: false } } as unknown as TourDocument['viewer'];
    const d = normalizeTourDocument(input as TourDocument);
    expect(d.welcomePage).toEqual(defaultWelcomePage());
    expect(d.aiBot).toEqual(defaultAiBot());
    expect(d.training).toEqual({ enabled: true });
    expect(d.guidedTour).toEqual(defaultGuidedTour());
    expect(d.viewer).toEqual({ ...defaultViewer(), buttons: { ...defaultViewer().buttons, vr: false } });
  });

  it.each([
    [80, 72],
    [23.6, 24],
    [44.4, 44],
    ['50', 50],
  ])('repairs a stored iconSize of %o to %o', (stored, expected) => {
    expect(repairedHotspot({ ...nav('n', 's'), iconSize: stored }).iconSize).toBe(expected);
  });

  it.each([
    ['a valid yaw and no pitch', { yaw: 30 }, { yaw: 30, pitch: 0 }],
    ['a valid pitch and no yaw', { pitch: -12 }, { yaw: 0, pitch: -12 }],
    ['a valid yaw and a text pitch', { yaw: -170, pitch: '8' }, { yaw: -170, pitch: 8 }],
    ['no position at all', undefined, { yaw: 0, pitch: 0 }],
  ])('repairs a position with %s, keeping what is valid', (_name, position, expected) => {
    expect(repairedHotspot({ ...nav('n', 's'), position }).position).toEqual(expected);
  });

  it('gives wall text labelMode hidden and leaves other types without one', () => {
    expect(repairedHotspot(nav('n', 's')).labelMode).toBeUndefined();
    expect('labelMode' in repairedHotspot(nav('n', 's'))).toBe(false);
    expect(repairedHotspot({ id: 't', type: 'text', label: 'L', position: { yaw: 0, pitch: 0 } }).labelMode).toBe('hidden');
    expect(repairedHotspot({ id: 't', type: 'text', label: 'L', position: { yaw: 0, pitch: 0 }, labelMode: 'always' }).labelMode).toBe('always');
  });

  it('fills wall text from its label, else "Wall text", with the default look', () => {
    const fromLabel = repairedHotspot({ id: 't', type: 'text', label: 'Exit', position: { yaw: 0, pitch: 0 }, iconColor: '#123456' }) as unknown as TextHotspot;
    expect(fromLabel).toMatchObject({ label: 'Exit', text: 'Exit', textSize: 56, textColor: '#123456', textAlign: 'center' });
    const empty = repairedHotspot({ id: 't', type: 'text', position: { yaw: 0, pitch: 0 } });
    expect(empty).toMatchObject({ label: 'Wall text', text: 'Wall text', textColor: '#60a5fa' });
    const fromText = repairedHotspot({ id: 't', type: 'text', label: '', text: 'Hi', textSize: 120.2, textAlign: 'right', position: { yaw: 0, pitch: 0 } });
    expect(fromText).toMatchObject({ label: 'Hi', text: 'Hi', textSize: 96, textAlign: 'right' });
  });

  it('keeps unknown fields everywhere', () => {
    const input = { ...doc([{ ...scene('s', [{ ...nav('n', 's'), extraH: 1 } as Hotspot]), extraS: 2 } as never]), extraTop: 3 } as TourDocument;
    const d = normalizeTourDocument(input) as unknown as { extraTop: number; scenes: { extraS: number; hotspots: { extraH: number }[] }[] };
    expect(d.extraTop).toBe(3);
    expect(d.scenes[0].extraS).toBe(2);
    expect(d.scenes[0].hotspots[0].extraH).toBe(1);
  });
});

describe('repair of asset paths', () => {
  const asset = (id: string, relativePath: unknown): TourAsset =>
    ({ id, name: `${id}.bin`, kind: 'image', relativePath }) as unknown as TourAsset;

  it.each([
    ['../../.ssh/id_ed25519'],
    ['/home/author/.ssh/id_ed25519'],
    ['C:/Windows/win.ini'],
    ['assets\\..\\..\\secret'],
    ['assets//pic.jpg'],
    ['assets/../../../etc/passwd'],
  ])('leaves out an asset whose path is %j and says so', (path) => {
    const input = doc([scene('s')], { assets: [asset('pano', 'assets/pano.jpg'), asset('key', path)] });
    const { document, problems } = repairTourDocument(input);
    expect(document.assets.map((a) => a.id)).toEqual(['pano']);
    expect(problems).toEqual([
      `Could not use asset "key.bin": its path "${path}" is not a safe path inside the project folder, so it was left out.`,
    ]);
    expect(input.assets).toHaveLength(2);
  });

  it('names every left-out asset in one message, and keeps usable paths trimmed', () => {
    const bad = Array.from({ length: 7 }, (_, i) => asset(`bad${i}`, `/abs/${i}`));
    const input = doc([], { assets: [asset('ok', ' assets/ok.jpg '), asset('none', ''), ...bad, asset('num', 5)] });
    const { document, problems } = repairTourDocument(input);
    expect(document.assets.map((a) => [a.id, a.relativePath])).toEqual([
      ['ok', 'assets/ok.jpg'],
      ['none', ''],
    ]);
    expect(problems).toEqual([
      'Could not use 8 assets whose paths are not safe paths inside the project folder, so they were left out: ' +
        '"bad0.bin" (/abs/0), "bad1.bin" (/abs/1), "bad2.bin" (/abs/2), "bad3.bin" (/abs/3), "bad4.bin" (/abs/4), and 3 more.',
    ]);
  });

  it('has nothing to say about a sound document', () => {
    expect(repairTourDocument(doc([scene('s')])).problems).toEqual([]);
  });
});
