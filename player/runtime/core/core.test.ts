import { describe, expect, it } from 'vitest';
import { createEventBus } from './events.ts';
import { createFrameLoop } from './frame.ts';
import { createModes } from './modes.ts';
import { createServiceRegistry } from './services.ts';
import { runEach } from './steps.ts';
import { createLoadTokens } from './tokens.ts';
import { createViewState, type ViewAngles } from './view.ts';

describe('the view state', () => {
  const start = { yaw: 10, pitch: 5, fov: 60 };
  it.each([
    ['takes finite numbers', { yaw: 400, pitch: -20, fov: 40 }, { yaw: 400, pitch: -20, fov: 40 }],
    ['clamps pitch to ±75°', { pitch: 90 }, { ...start, pitch: 75 }],
    ['ignores NaN per value', { yaw: Number.NaN, pitch: 1 }, { ...start, pitch: 1 }],
    ['ignores infinities', { yaw: Infinity, pitch: -Infinity, fov: Infinity }, start],
    ['ignores what is no number', { yaw: '20', fov: null }, start],
    ['ignores a field of view that is not positive', { fov: 0 }, start],
  ])('%s', (_title, next, expected) => {
    const shown: ViewAngles[] = [];
    const view = createViewState((angles) => shown.push({ ...angles }));
    view.set(start);
    view.set(next);
    expect({ yaw: view.yaw, pitch: view.pitch, fov: view.fov }).toEqual(expected);
    expect(shown.at(-1)).toEqual(expected);
  });
});

describe('the frame loop', () => {
  it('runs the stages in table order whatever the order they were added in', () => {
    const frame = createFrameLoop();
    const ran: string[] = [];
    frame.add('layout', () => void ran.push('layout'));
    frame.add('turn', () => void ran.push('turn'));
    frame.add('chrome', () => void ran.push('chrome'));
    frame.add('drawn', () => void ran.push('drawn'));
    frame.add('turn', () => void ran.push('turn 2'));
    frame.run(() => ran.push('scene'));
    expect(ran).toEqual(['chrome', 'turn', 'turn 2', 'scene', 'drawn', 'layout']);
  });

  it('lets the first special drawer that draws replace the scene drawing', () => {
    const frame = createFrameLoop();
    const ran: string[] = [];
    let planet = true;
    frame.add('draw', () => (ran.push('stereo'), false));
    frame.add('draw', () => (ran.push('planet'), planet));
    frame.add('draw', () => (ran.push('never'), true));
    frame.add('drawn', () => void ran.push('drawn'));
    frame.run(() => ran.push('scene'));
    planet = false;
    frame.run(() => ran.push('scene'));
    expect(ran).toEqual(['stereo', 'planet', 'stereo', 'planet', 'never']);
  });
});

describe('failing steps', () => {
  /** Runs `body` with console.error caught; returns what it was told. */
  function told(body: () => void): unknown[] {
    const errors: unknown[] = [];
    const originalError = console.error;
    console.error = (error: unknown) => void errors.push(error);
    try {
      body();
    } finally {
      console.error = originalError;
    }
    return errors;
  }

  it('keeps running the later work and stages of every frame, and tells a failing work once', () => {
    const frame = createFrameLoop();
    const ran: string[] = [];
    frame.add('turn', () => {
      throw new Error('broken turn');
    });
    frame.add('turn', () => void ran.push('turn'));
    frame.add('draw', () => {
      throw new Error('broken drawer');
    });
    frame.add('layout', () => void ran.push('layout'));
    const errors = told(() => {
      frame.run(() => ran.push('scene'));
      frame.run(() => ran.push('scene'));
    });
    expect(ran).toEqual(['turn', 'scene', 'layout', 'turn', 'scene', 'layout']);
    expect(errors.map((error) => (error as Error).message)).toEqual(['broken turn', 'broken drawer']);
  });

  it('runs every clean-up step even when one before it throws', () => {
    const ran: number[] = [];
    const errors = told(() =>
      runEach([
        () => {
          throw new Error('first');
        },
        () => void ran.push(2),
        () => {
          throw new Error('third');
        },
        () => void ran.push(4),
      ]),
    );
    expect(ran).toEqual([2, 4]);
    expect(errors).toHaveLength(2);
  });
});

describe('events, modes, services and tokens', () => {
  it('tells every listener even when one throws, and stops telling a removed one', () => {
    const events = createEventBus();
    const heard: string[] = [];
    const originalError = console.error;
    console.error = () => {};
    try {
      events.on('visitorInput', () => {
        throw new Error('broken listener');
      });
      const stop = events.on('visitorInput', ({ kind }) => heard.push(kind));
      events.emit('visitorInput', { kind: 'key' });
      stop();
      events.emit('visitorInput', { kind: 'press' });
    } finally {
      console.error = originalError;
    }
    expect(heard).toEqual(['key']);
  });

  it('announces a mode only when it changes, and tells a new watcher the current answer', () => {
    const events = createEventBus();
    const modes = createModes(events, { loading: true });
    const changes: string[] = [];
    events.on('modeChanged', ({ mode, active }) => changes.push(`${mode} ${active}`));
    modes.set('loading', true);
    modes.set('panelOpen', true);
    modes.set('panelOpen', true);
    modes.set('loading', false);
    const watched: boolean[] = [];
    modes.watch('panelOpen', (open) => watched.push(open));
    modes.set('panelOpen', false);
    expect(changes).toEqual(['panelOpen true', 'loading false', 'panelOpen false']);
    expect(watched).toEqual([true, false]);
    expect(modes.is('loading')).toBe(false);
  });

  it('offers each service once', () => {
    const services = createServiceRegistry();
    expect(services.get('showPanel')).toBeUndefined();
    const show = () => {};
    services.provide('showPanel', show);
    expect(services.get('showPanel')).toBe(show);
    expect(() => services.provide('showPanel', () => {})).toThrow('The showPanel service is offered twice');
  });

  it('keeps only the newest token of a kind current', () => {
    const tokens = createLoadTokens();
    const first = tokens.next('scene');
    const picture = tokens.next('panorama');
    const second = tokens.next('scene');
    expect([tokens.isCurrent('scene', first), tokens.isCurrent('scene', second), tokens.isCurrent('panorama', picture)]).toEqual([false, true, true]);
  });
});
