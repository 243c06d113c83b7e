import { describe, expect, it } from 'vitest';
import { arrivalViewFor, transitionKind, transitionSpeedMs, zoomInFov } from './views.ts';
import { initialTheme, readableTextOn } from '../chrome/theme.ts';
import { autoRotateDelta, type AutoRotateConditions } from '../autoRotate/autoRotate.ts';
import { entranceAction, entranceMode, hotspotOpacity, meshVisibleIn, revealDelayMs, showInOf } from '../../hotspots/style.ts';
import { sceneInitials, sceneMenuGroups } from '../sceneMenu/sceneMenu.ts';
import { directionalVolumeStep } from '../../hotspots/hotspots.ts';
import { unfoldEndYaw } from '../planet/planet.ts';
import { mergedViewerSettings } from '../../core/settings.ts';
import type { TourScene } from '../../../../document/index.ts';

describe('arrival view', () => {
  const scene = { initialView: { yaw: 40, pitch: 5, fov: 60 } };
  it.each([
    ['a link target view wins', scene, { yaw: 10, pitch: 2, fov: 50 }, { yaw: 10, pitch: 2, fov: 50 }],
    ['else the scene start', scene, null, { yaw: 40, pitch: 5, fov: 60 }],
    ['else straight ahead', {}, null, { yaw: 0, pitch: 0, fov: 75 }],
    ['pitch and fov are clamped, yaw is not wrapped', {}, { yaw: 400, pitch: 80, fov: 120 }, { yaw: 400, pitch: 75, fov: 95 }],
    ['missing numbers fall back', {}, { yaw: Number.NaN, pitch: 'x', fov: undefined }, { yaw: 0, pitch: 0, fov: 75 }],
  ])('%s', (_title, target, arrival, expected) => {
    expect(arrivalViewFor(target as Pick<TourScene, 'initialView'>, arrival)).toEqual(expected);
  });

  it('clamps the transition speed and chooses the transition', () => {
    expect(transitionSpeedMs({})).toBe(450);
    expect(transitionSpeedMs({ transitionSpeedMs: 100 })).toBe(200);
    expect(transitionSpeedMs({ transitionSpeedMs: 5000 })).toBe(1000);
    expect(zoomInFov(75)).toBeCloseTo(22.5);
    expect(zoomInFov(40)).toBe(15);
    expect(transitionKind('zoom', false)).toBe('zoom');
    expect(transitionKind('zoom', true)).toBe('plain');
    expect(transitionKind('fade', true)).toBe('plain');
    expect(transitionKind('crossfade', true)).toBe('crossfade');
    expect(transitionKind('none', false)).toBe('plain');
  });
});

describe('theme', () => {
  it.each([
    ['#f59e0b', '#111111'],
    ['#60a5fa', '#111111'],
    ['#0ea5e9', '#ffffff'],
    ['#18181b', '#ffffff'],
    ['FFFFFF', '#111111'],
    ['red', '#111111'],
  ])('readable text on %s is %s', (colour, text) => {
    expect(readableTextOn(colour)).toBe(text);
  });

  it('lets a stored choice win over the author default', () => {
    expect(initialTheme('dark', 'light')).toBe('light');
    expect(initialTheme('light', null)).toBe('light');
    expect(initialTheme('sepia', null)).toBe('dark');
    expect(initialTheme('light', 'blue')).toBe('light');
  });

  it('lays the viewer settings over the defaults', () => {
    expect(mergedViewerSettings(undefined)).toMatchObject({ sceneMenu: true, autoRotate: false, showHint: true, shareButton: true });
    expect(mergedViewerSettings({ autoRotate: true }).autoRotate).toBe(true);
  });
});

describe('auto-rotate', () => {
  const idle: AutoRotateConditions = {
    welcomeRotating: false, dragging: false, pageVisible: true, loading: false, autoRotateSetting: true,
    guidedTourRunning: false, motionActive: false, chromeVisible: true, panelOpen: false, idleMs: 5000,
  };
  it('turns 3° per second after 4 s of idleness, capped at a 100 ms step', () => {
    expect(autoRotateDelta(1000 / 60, idle)).toBeCloseTo(0.05);
    expect(autoRotateDelta(5000, idle)).toBeCloseTo(0.3);
    expect(autoRotateDelta(16, { ...idle, idleMs: 3999 })).toBe(0);
  });
  it.each(['panelOpen', 'guidedTourRunning', 'motionActive', 'dragging', 'loading'] as const)('stops while %s', (key) => {
    expect(autoRotateDelta(16, { ...idle, [key]: true })).toBe(0);
  });
  it('stops on a hidden page or without the setting; the welcome turn runs at 2.5°/s', () => {
    expect(autoRotateDelta(16, { ...idle, pageVisible: false })).toBe(0);
    expect(autoRotateDelta(16, { ...idle, autoRotateSetting: false })).toBe(0);
    expect(autoRotateDelta(100, { ...idle, autoRotateSetting: false, welcomeRotating: true, idleMs: 0 })).toBeCloseTo(0.25);
  });
});

describe('hotspot presentation', () => {
  it('staggers reveals by 70 ms up to 420 ms', () => {
    expect(Array.from({ length: 10 }, (_, n) => revealDelayMs(n))).toEqual([0, 70, 140, 210, 280, 350, 420, 420, 420, 420]);
  });

  it.each([
    [false, { x: 0.5, y: 0 }, true, false, 'reveal'],
    [false, { x: 1.2, y: 0 }, true, false, 'none'],
    [true, { x: 1.2, y: 0 }, true, false, 'none'],
    [true, { x: 1.31, y: 0 }, true, false, 'await'],
    [true, { x: 0, y: 0 }, true, true, 'await'],
    [true, { x: 0, y: 0 }, false, false, 'await'],
    [false, { x: 0, y: 0 }, true, true, 'none'],
  ])('revealed %s at %j shown %s covered %s → %s', (revealed, projected, shown, covered, action) => {
    expect(entranceAction(revealed, projected, shown, covered)).toBe(action);
  });

  it('reads entrance, opacity and where a hotspot shows', () => {
    expect(entranceMode('fade', false)).toBe('fade');
    expect(entranceMode('bounce', false)).toBe('pop');
    expect(entranceMode('pop', true)).toBe('off');
    expect(hotspotOpacity(0.1)).toBe(0.3);
    expect(hotspotOpacity('x')).toBe(1);
    expect(showInOf({ showIn: 'vr' })).toBe('vr');
    expect(showInOf({})).toBe('all');
    expect(meshVisibleIn('all', false, false)).toBe(false);
    expect(meshVisibleIn('all', false, true)).toBe(true);
    expect(meshVisibleIn('browser', true, true)).toBe(false);
    expect(meshVisibleIn('vr', true, false)).toBe(true);
  });

  it('raises a directional sound from 15 % behind towards full volume when faced', () => {
    let volume = 0.3;
    for (let i = 0; i < 200; i++) volume = directionalVolumeStep(volume, -1);
    expect(volume).toBeCloseTo(0.15, 3);
    for (let i = 0; i < 200; i++) volume = directionalVolumeStep(volume, 1);
    expect(volume).toBeCloseTo(1, 3);
  });
});

describe('scene menu and planet', () => {
  const scene = (id: string, areaId?: string) => ({ id, name: id, panoramaAssetId: 'p', hotspots: [], areaId }) as TourScene;
  it('groups scenes by area, unknown areas to the first, dropping empty groups', () => {
    const groups = sceneMenuGroups({
      areas: [{ id: 'a1', name: 'One' }, { id: 'a2', name: 'Two' }, { id: 'a3', name: 'Empty' }],
      scenes: [scene('s1', 'a2'), scene('s2', 'nowhere'), scene('s3', 'a1'), scene('s4', 'a2')],
    });
    expect(groups.map((g) => [g.area.id, g.scenes.map((s) => s.id)])).toEqual([
      ['a1', ['s2', 's3']],
      ['a2', ['s1', 's4']],
    ]);
    const single = sceneMenuGroups({ areas: [], scenes: [scene('s1')] });
    expect(single[0]!.area).toEqual({ id: 'area-general', name: 'General' });
  });

  it('shows initials for scenes without a thumbnail', () => {
    expect(sceneInitials('Lobby')).toBe('LO');
    expect(sceneInitials('  x')).toBe('X');
    expect(sceneInitials('')).toBe('?');
  });

  it('ends the unfold on the start direction after an extra quarter turn', () => {
    for (const [from, target] of [[0, 0], [10, -170], [725, 30], [-45, 200]] as const) {
      const end = unfoldEndYaw(from, target);
      expect(((end - target) % 360 + 360) % 360).toBeCloseTo(0, 9);
      expect(end - from).toBeGreaterThanOrEqual(-90);
      expect(end - from).toBeLessThanOrEqual(270);
    }
  });
});
