// Training rules shared by the player and the editor: which quiz questions a visitor can answer,
// points, pass marks, a room's result and the overall score.

import { isRecord } from './util.ts';
import type { QuizQuestion, TourScene, TrainingSettings } from './types.ts';

export const DEFAULT_PASS_THRESHOLD = 70;
export const DEFAULT_TOUR_BUTTON_LABEL = 'Explore Tour';
export const DEFAULT_TRAINING_BUTTON_LABEL = 'Start Training';

/** A question's points: a finite number ≥ 0, else 0. */
export function questionPoints(question: Partial<QuizQuestion>): number {
  const points = question.points;
  return typeof points === 'number' && Number.isFinite(points) && points > 0 ? points : 0;
}

function strings(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((id): id is string => typeof id === 'string') : [];
}

/**
 * Whether a visitor can answer the question in the browser: a multiple-choice question needs a right
 * option, a find-the-hotspot question a correct hotspot, a sequence at least one step, and every
 * hotspot it asks to be clicked must exist in the room and show outside VR. A question that cannot be
 * answered would hold the visitor in the quiz for good.
 */
export function isAnswerableQuestion(question: unknown, scene: Partial<Pick<TourScene, 'hotspots'>>): question is QuizQuestion {
  if (!isRecord(question)) return false;
  const clickable = new Set(
    (Array.isArray(scene.hotspots) ? scene.hotspots : []).filter((h) => isRecord(h) && h.showIn !== 'vr').map((h) => h.id),
  );
  switch (question.type) {
    case 'read-confirm':
      return true;
    case 'multiple-choice':
      return Array.isArray(question.options) && question.options.some((option) => isRecord(option) && option.isCorrect === true);
    case 'find-correct':
      return strings(question.correctHotspotIds).some((id) => clickable.has(id));
    case 'sequence': {
      const steps = strings(question.sequenceHotspotIds);
      return steps.length > 0 && steps.length === (question.sequenceHotspotIds as unknown[]).length && steps.every((id) => clickable.has(id));
    }
    default:
      return false;
  }
}

/** The room's questions a visitor can answer, in order (none when its quiz is off). */
export function quizQuestions(scene: Partial<TourScene> | undefined): QuizQuestion[] {
  const quiz = scene?.quiz;
  if (!isRecord(quiz) || quiz.enabled !== true || !Array.isArray(quiz.questions)) return [];
  return quiz.questions.filter((question): question is QuizQuestion => isAnswerableQuestion(question, scene ?? {}));
}

export function sceneHasQuiz(scene: Partial<TourScene> | undefined): boolean {
  return quizQuestions(scene).length > 0;
}

export function totalPointsForScene(scene: Partial<TourScene> | undefined): number {
  return quizQuestions(scene).reduce((sum, question) => sum + questionPoints(question), 0);
}

/** The pass mark in percent: the scene's own when it is a finite number, else 70. */
export function passThreshold(scene: Partial<TourScene> | undefined): number {
  const value = scene?.quiz?.passThreshold;
  return typeof value === 'number' && Number.isFinite(value) ? value : DEFAULT_PASS_THRESHOLD;
}

/** score / total as a whole percent, halves up; a quiz worth nothing counts as 100 %. */
export function scorePercent(score: number, total: number): number {
  return total > 0 ? Math.floor((score / total) * 100 + 0.5) : 100;
}

export type RoomStatus = 'passed' | 'failed' | 'skipped';

export interface RoomResult {
  status: RoomStatus;
  score: number;
  total: number;
}

export function finishedRoomResult(score: number, total: number, threshold: number): RoomResult {
  return { status: scorePercent(score, total) >= threshold ? 'passed' : 'failed', score, total };
}

/** "Overall score: e/p (x%)" over the rooms passed or failed, or "No quizzes completed yet.". */
export function overallScoreLine(results: Iterable<RoomResult>): string {
  let earned = 0;
  let possible = 0;
  let counted = 0;
  for (const result of results) {
    if (result.status === 'skipped') continue;
    earned += result.score;
    possible += result.total;
    counted += 1;
  }
  if (counted === 0) return 'No quizzes completed yet.';
  return `Overall score: ${earned}/${possible} (${scorePercent(earned, possible)}%)`;
}

export type TrainingPhase = 'Learning' | 'Quiz' | 'Skipped' | 'Complete';

export function trainingPhase(result: RoomResult | undefined, questionActive: boolean): TrainingPhase {
  if (questionActive) return 'Quiz';
  if (!result) return 'Learning';
  return result.status === 'skipped' ? 'Skipped' : 'Complete';
}

/** The status pill: "Room i of N · phase". */
export function trainingStatusText(position: number, roomCount: number, phase: TrainingPhase): string {
  return `Room ${position} of ${roomCount} · ${phase}`;
}

/** The two choices' labels, blank ones taking the defaults. */
export function trainingChoiceLabels(training: Partial<TrainingSettings> | undefined): { tour: string; training: string } {
  const label = (value: unknown, fallback: string) => (typeof value === 'string' && value.trim() ? value.trim() : fallback);
  return { tour: label(training?.tourButtonLabel, DEFAULT_TOUR_BUTTON_LABEL), training: label(training?.trainingButtonLabel, DEFAULT_TRAINING_BUTTON_LABEL) };
}
