import { describe, expect, it } from 'vitest';
import { createTourDocument, defaultViewer } from '../model.ts';
import type { TourDocument } from '../model.ts';
import {
  setAiBotFields,
  setSiteMapFields,
  setThemeFields,
  setTrainingFields,
  setViewerFields,
  setVrHudFields,
  setWelcomeFields,
  withContactField,
} from './settings.ts';

const tour = (): TourDocument => ({
  ...createTourDocument('Plant'),
  theme: { primaryColor: '#111111', secondaryColor: '#222222', accentColor: '#333333', hotspotStyle: 'circle', logoAssetId: 'logo' },
});

describe('settings operations', () => {
  it.each([
    ['theme', () => setThemeFields(tour(), { accentColor: '#00ff00' }), 'Updated project theme', (d: TourDocument) => d.theme.accentColor, '#00ff00'],
    ['welcome', () => setWelcomeFields(tour(), { title: 'Hi' }), 'Updated welcome page', (d: TourDocument) => d.welcomePage.title, 'Hi'],
    ['site map', () => setSiteMapFields(tour(), { mode: 'custom' }), 'Updated site map', (d: TourDocument) => d.siteMap.mode, 'custom'],
    ['training', () => setTrainingFields(tour(), { enabled: true }), 'Updated training settings', (d: TourDocument) => d.training.enabled, true],
    ['assistant', () => setAiBotFields(tour(), { voiceName: 'Kore' }), 'Updated AI voice assistant settings', (d: TourDocument) => d.aiBot.voiceName, 'Kore'],
    ['viewer', () => setViewerFields(tour(), { autoRotate: true }), 'Updated visitor experience', (d: TourDocument) => d.viewer.autoRotate, true],
    ['VR menu', () => setVrHudFields(tour(), { height: 'lower' }), 'Updated VR menu position', (d: TourDocument) => d.vrHud.height, 'lower'],
  ] as const)('%s: sets the field, keeps the others and reports its message', (_name, run, message, read, value) => {
    const before = tour();
    const result = run();
    expect(result.message).toBe(message);
    expect(read(result.document)).toBe(value);
    expect(result.document.theme.primaryColor).toBe(before.theme.primaryColor);
    expect(result.document.scenes).toEqual(before.scenes);
  });

  it.each([
    ['tour logo', (d: TourDocument) => setThemeFields(d, { logoAssetId: '' }).document.theme, 'logoAssetId'],
    ['welcome logo', (d: TourDocument) => setWelcomeFields({ ...d, welcomePage: { ...d.welcomePage, logoAssetId: 'x' } }, { logoAssetId: '' }).document.welcomePage, 'logoAssetId'],
    ['welcome background', (d: TourDocument) => setWelcomeFields({ ...d, welcomePage: { ...d.welcomePage, backgroundAssetId: 'x' } }, { backgroundAssetId: '  ' }).document.welcomePage, 'backgroundAssetId'],
    ['welcome darkness back to the style', (d: TourDocument) => setWelcomeFields({ ...d, welcomePage: { ...d.welcomePage, overlay: 30 } }, { overlay: null }).document.welcomePage, 'overlay'],
    ['background music', (d: TourDocument) => setViewerFields({ ...d, viewer: { ...d.viewer, backgroundAudioAssetId: 'a' } }, { backgroundAudioAssetId: '' }).document.viewer, 'backgroundAudioAssetId'],
  ])('an empty choice removes the %s field', (_name, run, key) => {
    expect(Object.keys(run(tour()) as object)).not.toContain(key);
  });

  it('keeps an empty welcome title as text (it is a required field that means "use the tour name")', () => {
    const page = setWelcomeFields({ ...tour(), welcomePage: { ...tour().welcomePage, title: 'Old' } }, { title: '' }).document.welcomePage;
    expect(page.title).toBe('');
  });

  it.each([
    [{ blur: 20 }, 'blur', 12],
    [{ blur: -1 }, 'blur', 0],
    [{ blur: 4.6 }, 'blur', 5],
    [{ overlay: 97 }, 'overlay', 90],
    [{ overlay: 33 }, 'overlay', 35],
  ] as const)('keeps the welcome %j within its range', (changes, key, stored) => {
    expect(setWelcomeFields(tour(), changes).document.welcomePage[key]).toBe(stored);
  });

  it('never writes an access key into the document', () => {
    const result = setAiBotFields({ ...tour(), aiBot: { ...tour().aiBot, apiKey: 'leftover' } }, { enabled: true, apiKey: 'secret' } as never);
    expect(result.document.aiBot.apiKey).toBe('');
    expect(result.document.aiBot.enabled).toBe(true);
  });

  it('replaces buttons and contact as whole records, dropping empty contact texts', () => {
    const d = tour();
    const buttons = { ...defaultViewer().buttons, vr: false };
    const contact = { enabled: true, side: 'left' as const, home: false, phone: '+1 555', email: '  ', website: '' };
    const viewer = setViewerFields(d, { buttons, contact }).document.viewer;
    expect(viewer.buttons).toEqual(buttons);
    expect(viewer.buttons).not.toBe(d.viewer.buttons);
    expect(viewer.contact).toEqual({ enabled: true, side: 'left', home: false, phone: '+1 555' });
  });

  it('fills a stored viewer that lacks keys with the defaults before setting a field', () => {
    const sparse = { ...tour(), viewer: { buttons: { vr: false } } as never };
    const viewer = setViewerFields(sparse, { floorplanMinimap: false }).document.viewer;
    expect(viewer.floorplanMinimap).toBe(false);
    expect(viewer.sceneMenu).toBe(true);
    expect(viewer.buttons).toMatchObject({ vr: false, help: true });
  });

  it('a contact field left empty goes from the record', () => {
    const contact = withContactField({ enabled: true, side: 'right', home: true, phone: '123' }, 'phone', '');
    expect(contact).toEqual({ enabled: true, side: 'right', home: true });
  });
});
