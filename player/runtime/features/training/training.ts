// Training mode and quizzes — seam: training is never active yet, so hotspot clicks are never taken
// as quiz answers and scene changes have no quiz interface to reset.

import type { Hotspot } from '../../../../document/index.ts';

export function isTrainingActive(): boolean {
  return false;
}

/** True when the click was consumed as a quiz answer. */
export function handleQuizHotspotClick(_hotspot: Hotspot): boolean {
  return false;
}

export function resetQuizUiForNewScene(): void {}

export function maybeShowRoomQuizPrompt(): void {}
