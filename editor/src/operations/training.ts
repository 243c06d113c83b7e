// Edits of a room's quiz (the scene's `quiz`): its switch and pass mark, and its questions with their
// options and hotspot answers. Rules kept on every edit: a multiple-choice question has exactly one
// correct option; hotspot answers name hotspots of the quiz's own scene, and a hotspot is never both
// a right answer and a decoy; points are never negative; the pass mark stays within 0…100.

import type { QuizOption, QuizQuestion, QuizQuestionType, SceneQuiz, TourDocument, TourScene } from '../model.ts';
import { edit } from './result.ts';
import type { EditResult } from './result.ts';

const UPDATED = 'Updated quiz';
export const DEFAULT_PASS_THRESHOLD = 70;

export const QUESTION_TYPE_LABELS: Readonly<Record<QuizQuestionType, string>> = {
  'multiple-choice': 'Multiple choice',
  'read-confirm': 'Read and confirm',
  'find-correct': 'Find the right hotspots',
  sequence: 'Click in order',
};

/** The scene's quiz, or an empty, switched-off one. */
export const quizOf = (scene: TourScene): SceneQuiz => scene.quiz ?? { enabled: false, passThreshold: DEFAULT_PASS_THRESHOLD, questions: [] };

function changeQuiz(document: TourDocument, sceneId: string, change: (quiz: SceneQuiz, scene: TourScene) => SceneQuiz | null, message = UPDATED): EditResult | null {
  const scene = document.scenes.find((s) => s.id === sceneId);
  if (!scene) return null;
  const quiz = change(quizOf(scene), scene);
  if (!quiz) return null;
  return edit({ ...document, scenes: document.scenes.map((s) => (s.id === sceneId ? { ...s, quiz } : s)) }, message);
}

function changeQuestion(document: TourDocument, sceneId: string, index: number, change: (q: QuizQuestion, scene: TourScene) => QuizQuestion): EditResult | null {
  return changeQuiz(document, sceneId, (quiz, scene) => {
    if (!quiz.questions[index]) return null;
    return { ...quiz, questions: quiz.questions.map((q, i) => (i === index ? change(q, scene) : q)) };
  });
}

export function setQuizEnabled(document: TourDocument, sceneId: string, enabled: boolean): EditResult | null {
  return changeQuiz(document, sceneId, (quiz) => ({ ...quiz, enabled }));
}

export function setPassThreshold(document: TourDocument, sceneId: string, value: number): EditResult | null {
  const n = Number.isFinite(value) ? Math.min(100, Math.max(0, Math.round(value))) : DEFAULT_PASS_THRESHOLD;
  return changeQuiz(document, sceneId, (quiz) => ({ ...quiz, passThreshold: n }));
}

/** A new question of a type, ready to fill in; a multiple-choice one starts with two options, the first correct. */
export function newQuestion(type: QuizQuestionType): QuizQuestion {
  const base: QuizQuestion = { type, prompt: '', points: 1 };
  switch (type) {
    case 'multiple-choice':
      return { ...base, options: [{ text: '', isCorrect: true }, { text: '', isCorrect: false }] };
    case 'find-correct':
      return { ...base, correctHotspotIds: [], decoyHotspotIds: [] };
    case 'sequence':
      return { ...base, sequenceHotspotIds: [] };
    default:
      return base;
  }
}

export function addQuestion(document: TourDocument, sceneId: string, type: QuizQuestionType): EditResult | null {
  return changeQuiz(document, sceneId, (quiz) => ({ ...quiz, questions: [...quiz.questions, newQuestion(type)] }), 'Added a quiz question');
}

export function removeQuestion(document: TourDocument, sceneId: string, index: number): EditResult | null {
  return changeQuiz(
    document,
    sceneId,
    (quiz) => (quiz.questions[index] ? { ...quiz, questions: quiz.questions.filter((_, i) => i !== index) } : null),
    `Removed question ${index + 1} from the quiz`,
  );
}

/** Swaps a question with its neighbour; nothing at either end. */
export function moveQuestion(document: TourDocument, sceneId: string, index: number, direction: -1 | 1): EditResult | null {
  return changeQuiz(
    document,
    sceneId,
    (quiz) => {
      const other = index + direction;
      if (!quiz.questions[index] || !quiz.questions[other]) return null;
      const questions = [...quiz.questions];
      [questions[index], questions[other]] = [questions[other], questions[index]];
      return { ...quiz, questions };
    },
    'Reordered the quiz',
  );
}

export type QuestionTextChanges = Partial<Pick<QuizQuestion, 'prompt' | 'points' | 'feedbackCorrect' | 'feedbackIncorrect'>>;

/** Prompt, points (rounded, never below 0) and feedback texts (an empty one is removed). */
export function updateQuestion(document: TourDocument, sceneId: string, index: number, changes: QuestionTextChanges): EditResult | null {
  return changeQuestion(document, sceneId, index, (q) => {
    const next: QuizQuestion = { ...q, ...changes };
    if ('points' in changes) next.points = Number.isFinite(changes.points) ? Math.max(0, Math.round(changes.points!)) : 0;
    for (const key of ['feedbackCorrect', 'feedbackIncorrect'] as const) if (key in changes && !next[key]?.trim()) delete next[key];
    return next;
  });
}

/** Turns a question into another type, keeping its prompt, points and feedback. */
export function setQuestionType(document: TourDocument, sceneId: string, index: number, type: QuizQuestionType): EditResult | null {
  return changeQuestion(document, sceneId, index, (q) => {
    if (q.type === type) return q;
    const { prompt, points, feedbackCorrect, feedbackIncorrect } = q;
    const kept: Partial<QuizQuestion> = { prompt, points };
    if (feedbackCorrect) kept.feedbackCorrect = feedbackCorrect;
    if (feedbackIncorrect) kept.feedbackIncorrect = feedbackIncorrect;
    return { ...newQuestion(type), ...kept };
  });
}

const optionsOf = (q: QuizQuestion): QuizOption[] => q.options ?? [];

export function addOption(document: TourDocument, sceneId: string, index: number): EditResult | null {
  return changeQuestion(document, sceneId, index, (q) => {
    const options = optionsOf(q);
    return { ...q, options: [...options, { text: '', isCorrect: options.length === 0 }] };
  });
}

export function setOptionText(document: TourDocument, sceneId: string, index: number, option: number, text: string): EditResult | null {
  return changeQuestion(document, sceneId, index, (q) => ({ ...q, options: optionsOf(q).map((o, i) => (i === option ? { ...o, text } : o)) }));
}

/** Makes one option the correct one; every other option becomes wrong. */
export function setCorrectOption(document: TourDocument, sceneId: string, index: number, option: number): EditResult | null {
  return changeQuestion(document, sceneId, index, (q) =>
    optionsOf(q)[option] ? { ...q, options: optionsOf(q).map((o, i) => ({ ...o, isCorrect: i === option })) } : q,
  );
}

/** Removes an option; when it was the correct one, the first remaining option becomes correct. */
export function removeOption(document: TourDocument, sceneId: string, index: number, option: number): EditResult | null {
  return changeQuestion(document, sceneId, index, (q) => {
    const options = optionsOf(q).filter((_, i) => i !== option);
    if (options.length > 0 && !options.some((o) => o.isCorrect)) options[0] = { ...options[0], isCorrect: true };
    return { ...q, options };
  });
}

export type HotspotAnswer = 'hotspotId' | 'correct' | 'decoy' | 'sequence';

const inScene = (scene: TourScene, hotspotId: string) => scene.hotspots.some((h) => h.id === hotspotId);

/**
 * Sets or toggles a hotspot answer: the hotspot to open first (read-confirm; an empty id removes it),
 * a right answer or a decoy (find-correct; marking one side takes it off the other), or the next step
 * of a sequence (toggling a step already in it takes it out). Hotspots of other scenes are refused.
 */
export function toggleHotspotAnswer(document: TourDocument, sceneId: string, index: number, answer: HotspotAnswer, hotspotId: string): EditResult | null {
  const scene = document.scenes.find((s) => s.id === sceneId);
  if (!scene || (hotspotId && !inScene(scene, hotspotId))) return null;
  return changeQuestion(document, sceneId, index, (q) => {
    const toggle = (list: string[] | undefined) => (list?.includes(hotspotId) ? list.filter((id) => id !== hotspotId) : [...(list ?? []), hotspotId]);
    switch (answer) {
      case 'hotspotId': {
        const { hotspotId: _old, ...rest } = q;
        return hotspotId ? { ...rest, hotspotId } : rest;
      }
      case 'correct':
        return { ...q, correctHotspotIds: toggle(q.correctHotspotIds), decoyHotspotIds: (q.decoyHotspotIds ?? []).filter((id) => id !== hotspotId) };
      case 'decoy':
        return { ...q, decoyHotspotIds: toggle(q.decoyHotspotIds), correctHotspotIds: (q.correctHotspotIds ?? []).filter((id) => id !== hotspotId) };
      case 'sequence':
        return { ...q, sequenceHotspotIds: toggle(q.sequenceHotspotIds) };
    }
  });
}

/** What keeps a question from working in the player, or null. */
export function questionProblem(q: QuizQuestion): string | null {
  if (!q.prompt.trim()) return 'Write the question.';
  switch (q.type) {
    case 'multiple-choice':
      if (optionsOf(q).length < 2) return 'Add at least two answers.';
      if (optionsOf(q).some((o) => !o.text.trim())) return 'Fill in every answer.';
      return null;
    case 'find-correct':
      return (q.correctHotspotIds ?? []).length === 0 ? 'Mark at least one right hotspot.' : null;
    case 'sequence':
      return (q.sequenceHotspotIds ?? []).length < 2 ? 'Pick at least two hotspots in order.' : null;
    default:
      return null;
  }
}
