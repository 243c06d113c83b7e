import { describe, expect, it } from 'vitest';
import { defaultAiBot, defaultGuidedTour, defaultViewer, defaultWelcomePage, normalizeTourDocument } from './index.ts';
import { doc, nav, scene } from './test-fixtures.ts';
import type { Hotspot, TextHotspot, TourDocument } from './types.ts';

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
