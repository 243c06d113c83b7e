// The guided tour's timing as pure functions: stop lengths, the turn toward a stop's view, the capped
// frame clock, when a stop is over (its time and its voice-over), where advancing leads, and the
// kiosk's idle restart. The feature only feeds them the clock and the page's answers.

import { clampStopSeconds, shortestYawDelta, type GuidedTourStop, type TourScene } from '../../../../document/index.ts';
import { clamp, easeInOutQuad } from '../../core/math.ts';
import type { ViewAngles } from '../../core/view.ts';

export const GUIDED_TURN_MIN_MS = 700;
export const GUIDED_TURN_MAX_MS = 2200;
export const GUIDED_TURN_MS_PER_DEGREE = 14;
export const GUIDED_DRIFT_DEGREES_PER_SECOND = 0.8;
export const GUIDED_FRAME_STEP_CAP_MS = 250;
export const GUIDED_ZOOM_MS = 700;
/** A voice-over whose position has not moved for this long (on the stop's clock) no longer holds it. */
export const NARRATION_STALL_MS = 4000;

function finiteOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/** A stop's length: its seconds as the editor keeps them (whole, 3…60, 8 when not a number). */
export function stopDurationMs(stop: Pick<GuidedTourStop, 'durationSeconds'>): number {
  return clampStopSeconds(stop.durationSeconds) * 1000;
}

/** Where a stop looks: its own view, else its scene's start view, else north at the horizon. */
export function stopTargetView(stop: Pick<GuidedTourStop, 'view'>, scene: Pick<TourScene, 'initialView'> | undefined): ViewAngles {
  const view = stop.view ?? scene?.initialView;
  return {
    yaw: finiteOr(view?.yaw, 0),
    pitch: clamp(finiteOr(view?.pitch, 0), -75, 75),
    fov: clamp(finiteOr(view?.fov, 75), 38, 95),
  };
}

export interface GuidedTurn {
  from: ViewAngles;
  deltaYaw: number;
  to: ViewAngles;
  startedAt: number;
  durationMs: number;
}

/** The turn from the current view to a target, the short way round, 14 ms per degree in 700…2200 ms. */
export function planTurn(from: ViewAngles, target: ViewAngles, now: number, reducedMotion: boolean): GuidedTurn {
  const deltaYaw = shortestYawDelta(from.yaw, target.yaw);
  const distance = Math.max(Math.abs(deltaYaw), Math.abs(target.pitch - from.pitch));
  const durationMs = reducedMotion ? 0 : clamp(distance * GUIDED_TURN_MS_PER_DEGREE, GUIDED_TURN_MIN_MS, GUIDED_TURN_MAX_MS);
  return { from: { ...from }, deltaYaw, to: { ...target }, startedAt: now, durationMs };
}

/** The view a turn shows at a moment, and whether it has arrived. */
export function turnView(turn: GuidedTurn, now: number): { view: ViewAngles; done: boolean } {
  const t = turn.durationMs > 0 ? clamp((now - turn.startedAt) / turn.durationMs, 0, 1) : 1;
  const e = easeInOutQuad(t);
  return {
    view: {
      yaw: turn.from.yaw + turn.deltaYaw * e,
      pitch: turn.from.pitch + (turn.to.pitch - turn.from.pitch) * e,
      fov: turn.from.fov + (turn.to.fov - turn.from.fov) * e,
    },
    done: t >= 1,
  };
}

/** Time this frame adds to a stop: none on the first frame after a (re)start, at most 250 ms. */
export function frameStepMs(now: number, lastFrameAt: number): number {
  if (lastFrameAt <= 0) return 0;
  return clamp(now - lastFrameAt, 0, GUIDED_FRAME_STEP_CAP_MS);
}

/** The voice-over of a stop as the clock sees it. */
export interface NarrationState {
  done: boolean;
  /** Its playing position when last looked at (seconds), and the stop time since it last moved. */
  position: number;
  stalledMs: number;
}

export const NO_NARRATION: NarrationState = { done: true, position: 0, stalledMs: 0 };

/** Follows the voice-over's position: moving resets the stall time, standing still adds the step. */
export function stepNarration(state: NarrationState, position: number, stepMs: number): NarrationState {
  if (state.done) return state;
  if (position !== state.position) return { done: false, position, stalledMs: 0 };
  return { ...state, stalledMs: state.stalledMs + stepMs };
}

/** A stop is over when its time is up and its voice-over has ended or stopped making progress. */
export function stopIsOver(elapsedMs: number, durationMs: number, narration: NarrationState): boolean {
  return elapsedMs >= durationMs && (narration.done || narration.stalledMs >= NARRATION_STALL_MS);
}

/** The progress line's width, in percent with one decimal. */
export function progressPercent(elapsedMs: number, durationMs: number): string {
  if (!(durationMs > 0)) return '100';
  return String(Math.round(Math.min(100, (elapsedMs / durationMs) * 100) * 10) / 10);
}

/** Where advancing leads: a stop index, or `end` after the last stop without looping. */
export function nextStopIndex(index: number, step: 1 | -1, stopCount: number, loop: boolean): number | 'end' {
  const next = index + step;
  if (next >= stopCount) return loop ? 0 : 'end';
  return Math.max(0, next);
}

/** Whether a kiosk should start the tour again: a restart time is set and nobody touched it that long. */
export function idleRestartDue(idleRestartSeconds: unknown, now: number, lastInputAt: number): boolean {
  const seconds = finiteOr(idleRestartSeconds, 0);
  return seconds > 0 && now - lastInputAt >= seconds * 1000;
}
