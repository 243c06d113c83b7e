import { describe, expect, it } from 'vitest';
import {
  contactBarEntries,
  contactLinkFor,
  createTourDocument,
  defaultGuidedTour,
  defaultViewer,
  formatTourDuration,
  mergeGuidedTourDefaults,
  mergeViewerDefaults,
  setGuidedTourOptions,
  updateGuidedStop,
  welcomeButtonLabel,
  welcomeLogoAssetId,
  welcomeOverlay,
  welcomeTitle,
  welcomeOffersGuidedTour,
  welcomeStyleDefaults,
  WELCOME_STYLE_DEFAULTS,
} from './index.ts';
import type { GuidedTour } from './types.ts';

describe('viewer and guided tour defaults', () => {
  it('loads a viewer holding only buttons.vr false with every other default', () => {
    const viewer = mergeViewerDefaults({ buttons: { vr: false } });
    expect(viewer).toEqual({ ...defaultViewer(), buttons: { ...defaultViewer().buttons, vr: false } });
    expect(Object.values(viewer.buttons).filter((b) => !b)).toHaveLength(1);
  });

  it('keeps stored values and unknown keys, and reads junk as nothing stored', () => {
    const viewer = mergeViewerDefaults({ autoRotate: true, extraKey: 1 });
    expect(viewer.autoRotate).toBe(true);
    expect((viewer as unknown as Record<string, unknown>).extraKey).toBe(1);
    expect(mergeViewerDefaults('junk')).toEqual(defaultViewer());
    expect(mergeViewerDefaults({ buttons: 'junk', contact: null }).contact).toEqual({ enabled: false, side: 'right', home: true });
  });

  it('fills the guided tour with defaults and an empty stop list', () => {
    expect(mergeGuidedTourDefaults(undefined)).toEqual(defaultGuidedTour());
    expect(mergeGuidedTourDefaults({ enabled: true, stops: 'junk' })).toEqual({ ...defaultGuidedTour(), enabled: true });
    expect(defaultGuidedTour()).not.toBe(defaultGuidedTour());
  });
});

describe('welcome page', () => {
  it('looks up style defaults, using minimal for an unknown id', () => {
    expect(welcomeStyleDefaults('cinematic')).toMatchObject({ overlay: 72, tone: 'dark' });
    expect(welcomeStyleDefaults('nope')).toBe(WELCOME_STYLE_DEFAULTS.minimal);
    expect(welcomeStyleDefaults('toString')).toBe(WELCOME_STYLE_DEFAULTS.minimal);
  });

  it('shows no logo for none and the tour logo for an empty value', () => {
    const d = createTourDocument();
    d.theme.logoAssetId = 'tour-logo';
    expect(welcomeLogoAssetId({ ...d, welcomePage: { ...d.welcomePage, logoAssetId: 'none' } })).toBeUndefined();
    expect(welcomeLogoAssetId({ ...d, welcomePage: { ...d.welcomePage, logoAssetId: '' } })).toBe('tour-logo');
    expect(welcomeLogoAssetId({ ...d, welcomePage: { ...d.welcomePage, logoAssetId: 'own' } })).toBe('own');
  });

  it('offers the guided-tour button only while the tour is enabled and has stops', () => {
    const d = createTourDocument();
    const stop = { id: 'stop-1', sceneId: 's', durationSeconds: 8 };
    expect(welcomeOffersGuidedTour({ ...d, guidedTour: { ...defaultGuidedTour(), enabled: false, stops: [stop] } })).toBe(false);
    expect(welcomeOffersGuidedTour({ ...d, guidedTour: { ...defaultGuidedTour(), enabled: true } })).toBe(false);
    expect(welcomeOffersGuidedTour({ ...d, guidedTour: { ...defaultGuidedTour(), enabled: true, stops: [stop] } })).toBe(true);
  });
});

describe('contact links', () => {
  it.each([
    ['phone', ' +49 (30) 123-45 ', 'tel:+493012345'],
    ['phone', '030 1234', 'tel:0301234'],
    ['phone', '12', undefined],
    ['whatsapp', '+44 7700 900123', 'https://wa.me/447700900123'],
    ['whatsapp', '12345', undefined],
    ['email', 'team@example.com', 'mailto:team@example.com'],
    ['email', 'team@example', undefined],
    ['email', 'a b@example.com', undefined],
    ['email', 'a@b@example.com', undefined],
    ['location', '10 Downing St, London', 'https://www.google.com/maps/search/?api=1&query=10%20Downing%20St%2C%20London'],
    ['location', 'google.com/maps/place/Big+Ben', 'https://google.com/maps/place/Big+Ben'],
    ['location', 'maps.app.goo.gl/abc123', 'https://maps.app.goo.gl/abc123'],
    ['location', 'https://example.com/where', 'https://example.com/where'],
    ['location', 'javascript:alert(1)', 'https://www.google.com/maps/search/?api=1&query=javascript%3Aalert(1)'],
    ['location', 'https://localhost/x', undefined],
    ['website', 'example.com', 'https://example.com/'],
    ['website', 'mailto:a@b.c', undefined],
    ['website', 'javascript:alert(1)', undefined],
    ['fax', '12345', undefined],
    ['phone', '   ', undefined],
  ])('%s %o → %o', (kind, text, expected) => {
    expect(contactLinkFor(kind, text)).toBe(expected);
  });

  it('adds the trimmed WhatsApp message as text', () => {
    expect(contactLinkFor('whatsapp', '4915112345678', '  Hi & hello ')).toBe('https://wa.me/4915112345678?text=Hi%20%26%20hello');
  });

  it('lists the bar buttons in order, only those that work', () => {
    const d = createTourDocument();
    d.scenes = [{ id: 's', name: 'S', panoramaAssetId: 'p', hotspots: [] }];
    d.assets = [
      { id: 'pic', name: 'pic.jpg', kind: 'image', relativePath: 'assets/pic.jpg' },
      { id: 'pdf', name: 'b.pdf', kind: 'document', relativePath: 'assets/b.pdf' },
    ];
    const contact = {
      enabled: true, side: 'right' as const, home: true, phone: '12', email: 'x@y.io', website: 'example.com',
      galleryAssetIds: ['gone', 'pic'], brochureAssetId: 'pdf',
    };
    expect(contactBarEntries(contact, d).map((e) => e.kind)).toEqual(['home', 'email', 'website', 'gallery', 'brochure']);
    expect(contactBarEntries(contact, d)[3].assetIds).toEqual(['pic']);
    expect(contactBarEntries({ ...contact, home: false, brochureAssetId: 'pic', galleryAssetIds: ['pdf'] }, d).map((e) => e.kind)).toEqual([
      'email',
      'website',
    ]);
    expect(contactBarEntries(null, { ...d, scenes: [] })).toEqual([]);
  });
});

describe('guided tour write rules', () => {
  const tour: GuidedTour = {
    ...defaultGuidedTour(),
    stops: [
      { id: 'a', sceneId: 's1', view: { yaw: 1, pitch: 2, fov: 70 }, durationSeconds: 8 },
      { id: 'b', sceneId: 's2', durationSeconds: 8 },
    ],
  };

  it.each([
    [2, 3],
    [61, 60],
    [60, 60],
    [3, 3],
    [7.5, 8],
  ])('stores a stop duration of %d as %d', (value, expected) => {
    expect(updateGuidedStop(tour, 'a', { durationSeconds: value }).stops[0].durationSeconds).toBe(expected);
  });

  it('drops the view when the scene changes without a new view', () => {
    expect(updateGuidedStop(tour, 'a', { sceneId: 's2' }).stops[0].view).toBeUndefined();
    expect(updateGuidedStop(tour, 'a', { sceneId: 's1' }).stops[0].view).toEqual({ yaw: 1, pitch: 2, fov: 70 });
    const withView = updateGuidedStop(tour, 'a', { sceneId: 's2', view: { yaw: 5, pitch: 0, fov: 60 } });
    expect(withView.stops[0].view).toEqual({ yaw: 5, pitch: 0, fov: 60 });
    expect(withView.stops[1]).toBe(tour.stops[1]);
  });

  it('stores idleRestartSeconds as a non-negative whole number', () => {
    expect(setGuidedTourOptions(tour, { idleRestartSeconds: -5 }).idleRestartSeconds).toBe(0);
    expect(setGuidedTourOptions(tour, { idleRestartSeconds: 29.6, loop: true })).toMatchObject({ idleRestartSeconds: 30, loop: true });
    expect(setGuidedTourOptions(undefined, { enabled: true }).stops).toEqual([]);
  });

  it('formats total time', () => {
    expect(formatTourDuration(45)).toBe('45s');
    expect(formatTourDuration(59)).toBe('59s');
    expect(formatTourDuration(60)).toBe('1min');
    expect(formatTourDuration(61)).toBe('1min 1s');
    expect(formatTourDuration(120)).toBe('2min');
    expect(formatTourDuration(125)).toBe('2min 5s');
  });
});

describe('welcome texts and stored nulls', () => {
  it('falls back to the style overlay, the tour name and "Enter Tour"', () => {
    const d = createTourDocument('Plant');
    expect(welcomeOverlay({ ...d.welcomePage, themeId: 'planet' })).toBe(45);
    expect(welcomeOverlay({ ...d.welcomePage, overlay: 0 })).toBe(0);
    expect(welcomeTitle(d)).toBe('Plant');
    expect(welcomeTitle({ ...d, name: '', welcomePage: { ...d.welcomePage, title: '' } })).toBe('Welcome');
    expect(welcomeButtonLabel({ ...d.welcomePage, buttonLabel: '' })).toBe('Enter Tour');
  });

  it('reads stored nulls as absent fields', () => {
    expect(mergeViewerDefaults({ autoRotate: null, buttons: { map: null } })).toEqual(defaultViewer());
    expect(mergeGuidedTourDefaults({ loop: null, idleRestartSeconds: null })).toEqual(defaultGuidedTour());
  });
});
