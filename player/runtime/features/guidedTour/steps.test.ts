import { describe, expect, it } from 'vitest';
import {
  frameStepMs,
  idleRestartDue,
  nextStopIndex,
  planTurn,
  progressPercent,
  stepNarration,
  stopDurationMs,
  stopIsOver,
  stopTargetView,
  turnView,
  NARRATION_STALL_MS,
  NO_NARRATION,
  type NarrationState,
} from './steps.ts';

describe('stop lengths', () => {
  it.each([
    [8, 8000],
    [12.4, 12000],
    [undefined, 8000],
    [Number.NaN, 8000],
    [Number.POSITIVE_INFINITY, 8000],
    [0, 3000],
    [-5, 3000],
    [600, 60000],
  ])('%s seconds last %i ms', (seconds, expected) => {
    expect(stopDurationMs({ durationSeconds: seconds as number })).toBe(expected);
  });
});

describe('the turn toward a stop', () => {
  const start = { yaw: 0, pitch: 0, fov: 75 };

  it('looks at the stop view, else the scene start view, with pitch and fov held in range', () => {
    expect(stopTargetView({ view: { yaw: 40, pitch: 80, fov: 20 } }, undefined)).toEqual({ yaw: 40, pitch: 75, fov: 38 });
    expect(stopTargetView({}, { initialView: { yaw: -30, pitch: 5, fov: 120 } })).toEqual({ yaw: -30, pitch: 5, fov: 95 });
    expect(stopTargetView({}, undefined)).toEqual({ yaw: 0, pitch: 0, fov: 75 });
  });

  it.each([
    ['goes the short way from 170 to -170', { yaw: 170, pitch: 0, fov: 75 }, { yaw: -170, pitch: 0, fov: 75 }, 20, 700],
    ['takes 14 ms per degree', start, { yaw: 100, pitch: 0, fov: 75 }, 100, 1400],
    ['counts the larger of yaw and pitch', start, { yaw: 10, pitch: 75, fov: 75 }, 10, 1050],
    ['lasts at most 2200 ms', start, { yaw: 179, pitch: 0, fov: 75 }, 179, 2200],
  ])('%s', (_title, from, target, deltaYaw, durationMs) => {
    const turn = planTurn(from, target, 1000, false);
    expect(turn.deltaYaw).toBe(deltaYaw);
    expect(turn.durationMs).toBe(durationMs);
  });

  it('eases from the start to the target and arrives', () => {
    const turn = planTurn(start, { yaw: 100, pitch: 20, fov: 55 }, 1000, false);
    expect(turnView(turn, 1000)).toEqual({ view: start, done: false });
    const quarter = turnView(turn, 1000 + 1400 / 4).view;
    expect(quarter.yaw).toBeCloseTo(12.5);
    expect(turnView(turn, 1000 + 700).view).toEqual({ yaw: 50, pitch: 10, fov: 65 });
    expect(turnView(turn, 5000)).toEqual({ view: { yaw: 100, pitch: 20, fov: 55 }, done: true });
  });

  it('arrives at once under reduced motion', () => {
    const turn = planTurn(start, { yaw: 90, pitch: 0, fov: 75 }, 1000, true);
    expect(turn.durationMs).toBe(0);
    expect(turnView(turn, 1000)).toEqual({ view: { yaw: 90, pitch: 0, fov: 75 }, done: true });
  });
});

describe('the stop clock', () => {
  it.each([
    ['the first frame after a start', 5000, 0, 0],
    ['an ordinary frame', 5016, 5000, 16],
    ['a stalled tab', 9000, 5000, 250],
    ['a clock going back', 4000, 5000, 0],
  ])('%s adds %i ms', (_title, now, last, expected) => {
    expect(frameStepMs(now, last)).toBe(expected);
  });

  it('writes the progress with one decimal and never past 100 %', () => {
    expect(progressPercent(1000, 3000)).toBe('33.3');
    expect(progressPercent(9000, 8000)).toBe('100');
  });
});

describe('the end of a stop', () => {
  const speaking: NarrationState = { done: false, position: 0, stalledMs: 0 };

  it('waits for its time, then for a voice-over that keeps playing', () => {
    expect(stopIsOver(7999, 8000, NO_NARRATION)).toBe(false);
    expect(stopIsOver(8000, 8000, NO_NARRATION)).toBe(true);
    let narration = speaking;
    for (let position = 0.25; position <= 12; position += 0.25) narration = stepNarration(narration, position, 250);
    expect(stopIsOver(20000, 8000, narration)).toBe(false);
    expect(stopIsOver(20000, 8000, { ...narration, done: true })).toBe(true);
  });

  it('stops waiting for a voice-over that stands still', () => {
    let narration = stepNarration(speaking, 2, 250);
    for (let step = 0; step < NARRATION_STALL_MS / 250 - 1; step++) narration = stepNarration(narration, 2, 250);
    expect(stopIsOver(9000, 8000, narration)).toBe(false);
    narration = stepNarration(narration, 2, 250);
    expect(stopIsOver(9000, 8000, narration)).toBe(true);
    // It moves again: it holds the stop again.
    expect(stopIsOver(9000, 8000, stepNarration(narration, 2.1, 250))).toBe(false);
  });
});

describe('advancing and the kiosk', () => {
  it.each([
    [0, 1, 3, false, 1],
    [2, 1, 3, false, 'end'],
    [2, 1, 3, true, 0],
    [0, -1, 3, false, 0],
    [2, -1, 3, false, 1],
  ] as const)('from %i by %i of %i (loop %s) leads to %s', (index, step, count, loop, expected) => {
    expect(nextStopIndex(index, step, count, loop)).toBe(expected);
  });

  it.each([
    [60, 100_000, 40_000, true],
    [60, 99_999, 40_000, false],
    [0, 1_000_000, 0, false],
    [Number.NaN, 1_000_000, 0, false],
    [undefined, 1_000_000, 0, false],
  ])('restart after %s s idle: now %i, last input %i → %s', (seconds, now, last, expected) => {
    expect(idleRestartDue(seconds, now, last)).toBe(expected);
  });
});
