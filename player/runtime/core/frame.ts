// The frame loop: one ordered table of named stages. Parts add their per-frame work to a stage; each
// frame runs the stages in this order, and within a stage in the order the work was added. A work that
// throws is told once and skipped for that frame only: the later work and stages still run.

import { attempt, createFailureReport } from './steps.ts';

export const FRAME_STAGES = [
  /** Reacting to the tour interface appearing or leaving. */
  'chrome',
  /** Turning the view by itself (auto-rotation, guided tour). */
  'turn',
  /** Matching the drawing buffer to the stage. */
  'resize',
  /** Headset controllers, fades and VR-only motion. */
  'vr',
  /** Picture cross-fades. */
  'fade',
  /** Direction-dependent sound. */
  'sound',
  /** Special drawers (stereo view, planet opening): the first that returns true drew the frame. */
  'draw',
  /** After the ordinary drawing of the scene (only when no special drawer drew). */
  'drawn',
  /** Placing page nodes over the drawn frame. */
  'layout',
  /** Plug-in callbacks, last. */
  'plugins',
] as const;

export type FrameStage = (typeof FRAME_STAGES)[number];
export type FrameWork<S extends FrameStage> = S extends 'draw' ? () => boolean : () => void;

export interface FrameLoop {
  add<S extends FrameStage>(stage: S, work: FrameWork<S>): void;
  /** Runs one frame; `drawScene` is the ordinary drawing, used when no special drawer drew. */
  run(drawScene: () => void): void;
}

export function createFrameLoop(): FrameLoop {
  const table = new Map<FrameStage, Array<() => unknown>>(FRAME_STAGES.map((stage) => [stage, []]));
  const report = createFailureReport();
  const runStage = (stage: FrameStage) => {
    for (const work of table.get(stage)!) attempt(work, report);
  };
  return {
    add(stage, work) {
      table.get(stage)!.push(work);
    },
    run(drawScene) {
      for (const stage of FRAME_STAGES) {
        if (stage === 'draw') {
          if (!table.get('draw')!.some((draw) => attempt(draw, report) === true)) {
            attempt(drawScene, report);
            runStage('drawn');
          }
        } else if (stage !== 'drawn') {
          runStage(stage);
        }
      }
    },
  };
}
