// One attempt at a room's quiz as pure steps: answers in, outcomes out, and the move to the next
// question 1100 ms after a right answer (answers arriving in between are ignored, so a right answer
// counts once). A wrong answer costs nothing: the visitor tries again until right.

import { questionPoints, type QuizQuestion } from '../../../../document/index.ts';

export const ADVANCE_MS = 1100;

export interface QuizAttempt {
  sceneId: string;
  questions: readonly QuizQuestion[];
  index: number;
  score: number;
  total: number;
  /** Hotspots of the current sequence question clicked in the right order so far. */
  progress: readonly string[];
  /** When the current question was answered right (it then waits to move on), else null. */
  completedAt: number | null;
}

export type QuizOutcome = 'correct' | 'incorrect' | 'ignored';

export function startAttempt(sceneId: string, questions: readonly QuizQuestion[], total: number): QuizAttempt {
  return { sceneId, questions, index: 0, score: 0, total, progress: [], completedAt: null };
}

export function currentQuestion(attempt: QuizAttempt): QuizQuestion | undefined {
  return attempt.questions[attempt.index];
}

function complete(attempt: QuizAttempt, now: number): QuizAttempt {
  return { ...attempt, score: attempt.score + questionPoints(currentQuestion(attempt) ?? {}), completedAt: now };
}

/** An answer given in the panel (an option, or "Got it"). */
export function answerInPanel(attempt: QuizAttempt, correct: boolean, now: number): { attempt: QuizAttempt; outcome: QuizOutcome } {
  if (attempt.completedAt !== null || !currentQuestion(attempt)) return { attempt, outcome: 'ignored' };
  return correct ? { attempt: complete(attempt, now), outcome: 'correct' } : { attempt, outcome: 'incorrect' };
}

function listOf(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((id): id is string => typeof id === 'string') : [];
}

/**
 * A hotspot clicked during the quiz. Only hotspots the current question lists are taken as answers
 * (`consumed`); any other opens as usual.
 */
export function answerByHotspot(
  attempt: QuizAttempt,
  hotspotId: string,
  now: number,
): { attempt: QuizAttempt; outcome: QuizOutcome; consumed: boolean } {
  const question = currentQuestion(attempt);
  const ignored = (consumed: boolean) => ({ attempt, outcome: 'ignored' as const, consumed });
  if (!question) return ignored(false);
  if (question.type === 'find-correct') {
    const correct = listOf(question.correctHotspotIds).includes(hotspotId);
    if (!correct && !listOf(question.decoyHotspotIds).includes(hotspotId)) return ignored(false);
    if (attempt.completedAt !== null) return ignored(true);
    return correct ? { attempt: complete(attempt, now), outcome: 'correct', consumed: true } : { attempt, outcome: 'incorrect', consumed: true };
  }
  if (question.type === 'sequence') {
    const steps = listOf(question.sequenceHotspotIds);
    if (!steps.includes(hotspotId)) return ignored(false);
    if (attempt.completedAt !== null) return ignored(true);
    if (steps[attempt.progress.length] !== hotspotId) return { attempt, outcome: 'incorrect', consumed: true };
    const progressed = { ...attempt, progress: [...attempt.progress, hotspotId] };
    return progressed.progress.length === steps.length
      ? { attempt: complete(progressed, now), outcome: 'correct', consumed: true }
      : { attempt: progressed, outcome: 'correct', consumed: true };
  }
  return ignored(false);
}

/** The clock moved on: a completed question gives way to the next 1100 ms later. `finished` when none is left. */
export function advanceAttempt(attempt: QuizAttempt, now: number): { attempt: QuizAttempt; moved: boolean; finished: boolean } {
  if (attempt.completedAt === null || now - attempt.completedAt < ADVANCE_MS) return { attempt, moved: false, finished: false };
  const next = { ...attempt, index: attempt.index + 1, progress: [], completedAt: null };
  return { attempt: next, moved: true, finished: next.index >= next.questions.length };
}
