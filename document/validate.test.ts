import { describe, expect, it } from 'vitest';
import { normalizeTourDocument, validateTourDocument } from './index.ts';
import { doc, nav, scene } from './test-fixtures.ts';
import type { Hotspot, SceneQuiz, TourDocument } from './types.ts';

const at = { yaw: 0, pitch: 0 };

describe('validateTourDocument', () => {
  it('is silent on a sound document', () => {
    expect(validateTourDocument(doc([scene('a', [nav('n', 'b')]), scene('b')]))).toEqual([]);
  });

  it('reports every problem in the fixed order', () => {
    const d = doc(
      [
        scene('a', [
          { ...nav('Nav', 'gone'), position: { yaw: 181, pitch: -91 }, iconSize: 80, labelMode: 'blink' as never },
          { id: 'i', type: 'info', label: 'Info', position: at, objectAssetId: 'no-model' },
          { id: 't', type: 'text', label: 'Wall', position: at, text: '  ', textSize: 100, textAlign: 'justify' as never },
          { id: 'o', type: 'object', label: 'Obj', position: at, assetId: 'no-glb' },
          { id: 'v', type: 'video', label: 'Vid', position: at, assetId: 'no-mp4' },
        ], { name: 'Hall', areaId: 'deleted-area', thumbnailAssetId: 'no-thumb', panoramaAssetId: 'no-pano' }),
      ],
      { settings: { startSceneId: 'gone' } },
    );
    d.aiBot = { ...d.aiBot, enabled: true, apiKey: '  ' };
    d.welcomePage = { ...d.welcomePage, logoAssetId: 'no-logo', backgroundAssetId: 'no-bg' };
    expect(validateTourDocument(d)).toEqual([
      'The configured start scene does not exist.',
      'AI Voice Assistant is enabled but no API key is set.',
      'The welcome page logo references a missing asset.',
      'The welcome page background references a missing asset.',
      'Scene "Hall" references a missing area.',
      'Scene "Hall" references a missing thumbnail asset.',
      'Scene "Hall" references a missing panorama asset.',
      'Hotspot "Nav" has yaw outside -180 to 180.',
      'Hotspot "Nav" has pitch outside -90 to 90.',
      'Hotspot "Nav" has icon size outside 24 to 72.',
      'Hotspot "Nav" has an invalid label display mode.',
      'Navigation hotspot "Nav" points to a missing scene.',
      'Info hotspot "Info" references a missing 3D object asset.',
      'Wall text hotspot "Wall" needs text content.',
      'Wall text hotspot "Wall" has text size outside 24 to 96.',
      'Wall text hotspot "Wall" has an invalid alignment.',
      '3D object hotspot "Obj" references a missing asset.',
      'Media hotspot "Vid" references a missing asset.',
    ]);
  });

  it('takes the assistant key from the credential store when given', () => {
    const d = doc([]);
    d.aiBot = { ...d.aiBot, enabled: true, apiKey: '' };
    expect(validateTourDocument(d, { aiBotApiKey: 'secret' })).toEqual([]);
    expect(validateTourDocument(d)).toEqual(['AI Voice Assistant is enabled but no API key is set.']);
  });

  it('accepts the welcome logo value none', () => {
    const d = doc([]);
    d.welcomePage = { ...d.welcomePage, logoAssetId: 'none' };
    expect(validateTourDocument(d)).toEqual([]);
  });

  it('reports a deleted area only when the stored areas list is not empty', () => {
    const d = doc([scene('a', [], { areaId: 'deleted', name: 'A' })]);
    expect(validateTourDocument(d)).toEqual(['Scene "A" references a missing area.']);
    expect(validateTourDocument({ ...d, areas: [] })).toEqual([]);
  });

  it('checks quizzes, also disabled ones', () => {
    const hotspots: Hotspot[] = [{ id: 'h1', type: 'info', label: 'i', position: at }];
    const quiz: SceneQuiz = {
      enabled: false,
      passThreshold: 120,
      questions: [
        { type: 'find-correct', prompt: 'Find', points: -1, correctHotspotIds: ['gone1', 'h1', 'gone2'] },
        { type: 'multiple-choice', prompt: 'None', options: [{ text: 'a', isCorrect: false }] },
        { type: 'multiple-choice', prompt: 'Two', options: [{ text: 'a', isCorrect: true }, { text: 'b', isCorrect: true }] },
        { type: 'multiple-choice', prompt: 'One', options: [{ text: 'a', isCorrect: true }, { text: 'b', isCorrect: false }] },
        { type: 'read-confirm', prompt: 'Read', hotspotId: 'gone3', sequenceHotspotIds: ['gone4'] },
      ],
    };
    expect(validateTourDocument(doc([scene('a', hotspots, { name: 'Lab', quiz })]))).toEqual([
      'Scene "Lab" quiz pass threshold must be between 0 and 100.',
      'Quiz question "Find" in scene "Lab" has negative points.',
      'Quiz question "Find" in scene "Lab" references a missing hotspot.',
      'Quiz question "Find" in scene "Lab" references a missing hotspot.',
      'Quiz question "None" in scene "Lab" must have exactly one correct option.',
      'Quiz question "Two" in scene "Lab" must have exactly one correct option.',
      'Quiz question "Read" in scene "Lab" references a missing hotspot.',
      'Quiz question "Read" in scene "Lab" references a missing hotspot.',
    ]);
  });

  describe('limits', () => {
    // Each check passes exactly at its limits and fails one step beyond them.
    const withHotspot = (h: Partial<Hotspot> & { type?: string }) =>
      doc([scene('a', [{ id: 'h', type: 'info', label: 'H', position: at, ...h } as Hotspot], { name: 'Lab' })]);
    const wall = (textSize: number) => withHotspot({ type: 'text', text: 'Sign', textSize } as Partial<Hotspot>);
    const threshold = (passThreshold: number) =>
      doc([scene('a', [], { name: 'Lab', quiz: { enabled: true, passThreshold, questions: [] } })]);
    const yawMessage = 'Hotspot "H" has yaw outside -180 to 180.';
    const pitchMessage = 'Hotspot "H" has pitch outside -90 to 90.';
    const iconMessage = 'Hotspot "H" has icon size outside 24 to 72.';
    const textMessage = 'Wall text hotspot "H" has text size outside 24 to 96.';
    const quizMessage = 'Scene "Lab" quiz pass threshold must be between 0 and 100.';
    const cases: Array<[string, TourDocument, string[]]> = [
      ['yaw 180', withHotspot({ position: { yaw: 180, pitch: 0 } }), []],
      ['yaw -180', withHotspot({ position: { yaw: -180, pitch: 0 } }), []],
      ['yaw 180.01', withHotspot({ position: { yaw: 180.01, pitch: 0 } }), [yawMessage]],
      ['yaw -181', withHotspot({ position: { yaw: -181, pitch: 0 } }), [yawMessage]],
      ['pitch 90', withHotspot({ position: { yaw: 0, pitch: 90 } }), []],
      ['pitch -90', withHotspot({ position: { yaw: 0, pitch: -90 } }), []],
      ['pitch 91', withHotspot({ position: { yaw: 0, pitch: 91 } }), [pitchMessage]],
      ['pitch -90.01', withHotspot({ position: { yaw: 0, pitch: -90.01 } }), [pitchMessage]],
      ['icon size 24', withHotspot({ iconSize: 24 }), []],
      ['icon size 72', withHotspot({ iconSize: 72 }), []],
      ['icon size 23', withHotspot({ iconSize: 23 }), [iconMessage]],
      ['icon size 73', withHotspot({ iconSize: 73 }), [iconMessage]],
      ['text size 24', wall(24), []],
      ['text size 96', wall(96), []],
      ['text size 23', wall(23), [textMessage]],
      ['text size 97', wall(97), [textMessage]],
      ['threshold 0', threshold(0), []],
      ['threshold 100', threshold(100), []],
      ['threshold -1', threshold(-1), [quizMessage]],
      ['threshold 101', threshold(101), [quizMessage]],
    ];
    it.each(cases)('%s', (_name, document, expected) => {
      expect(validateTourDocument(document)).toEqual(expected);
    });
  });

  it('inserts names verbatim, hostile ones included', () => {
    const name = '<script>"x"</script>\u2028';
    const d = doc([scene('a', [nav(name, 'gone', { label: name })], { name })]);
    expect(validateTourDocument(d)).toEqual([`Navigation hotspot "${name}" points to a missing scene.`]);
  });
});

describe('repair and checks on hostile documents', () => {
  // Documents anyone can edit: neither function may throw, and repair must make every check runnable.
  const hostile: [string, unknown][] = [
    ['an empty object', {}],
    ['null records', { scenes: null, assets: null, floorplans: null, theme: null, settings: null }],
    ['wrong types', { scenes: 'x', assets: 5, floorplans: {}, theme: [], settings: 'y', areas: 'z', viewer: 7, guidedTour: [] }],
    ['junk entries', { scenes: [null, 1, 'x', { id: 's', hotspots: [null, 2, { type: 'text' }, { type: 'navigation' }] }], assets: [null], floorplans: [] }],
    ['scene without hotspots', { scenes: [{ id: 's', name: 'S', panoramaAssetId: 'p' }], assets: [], floorplans: [] }],
    ['bad positions', { scenes: [{ id: 's', hotspots: [{ type: 'info', label: 'x', position: 'north' }, { type: 'info', position: { yaw: '5' } }] }] }],
    ['bad quiz', { scenes: [{ id: 's', hotspots: [], quiz: { questions: [null, { type: 'multiple-choice', options: 'x', correctHotspotIds: 'y' }] } }] }],
    ['bad tour-wide records', { aiBot: { enabled: true, apiKey: 5 }, welcomePage: { logoAssetId: 3 }, settings: { startSceneId: 7 } }],
    ['prototype keys', JSON.parse('{"__proto__": {"polluted": true}, "scenes": [], "constructor": 1}')],
  ];

  it.each(hostile)('%s', (_name, input) => {
    expect(() => validateTourDocument(input as TourDocument)).not.toThrow();
    const repaired = normalizeTourDocument(input as TourDocument);
    expect(Array.isArray(repaired.scenes) && Array.isArray(repaired.assets) && Array.isArray(repaired.floorplans)).toBe(true);
    for (const s of repaired.scenes) {
      expect(Array.isArray(s.hotspots)).toBe(true);
      for (const h of s.hotspots) expect(Number.isFinite(h.position.yaw) && Number.isFinite(h.position.pitch)).toBe(true);
    }
    expect(repaired.areas.length).toBeGreaterThan(0);
    expect(() => validateTourDocument(repaired)).not.toThrow();
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it('reports the problems of junk entries after repair', () => {
    const repaired = normalizeTourDocument({ scenes: [{ id: 's', name: 'S', hotspots: [{ type: 'navigation', label: 'N' }] }] } as unknown as TourDocument);
    expect(validateTourDocument(repaired)).toEqual([
      'Scene "S" references a missing panorama asset.',
      'Navigation hotspot "N" points to a missing scene.',
    ]);
  });
});
