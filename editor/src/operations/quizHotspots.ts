// A room's quiz names hotspots of its own scene. When hotspots leave a scene, the questions stop naming
// them; when a scene is copied, the copy's quiz names the copied hotspots.

import type { Hotspot, QuizQuestion, SceneQuiz, TourScene } from '../model.ts';

const LIST_FIELDS = ['correctHotspotIds', 'decoyHotspotIds', 'sequenceHotspotIds'] as const;

/** Every hotspot id of a question given to `rename`; an id it answers null for is dropped. */
function renameQuestionHotspots(question: QuizQuestion, rename: (id: string) => string | null): QuizQuestion {
  const next: QuizQuestion = { ...question };
  for (const field of LIST_FIELDS) {
    const ids = question[field];
    if (ids) next[field] = ids.map(rename).filter((id): id is string => id !== null);
  }
  if (question.hotspotId !== undefined) {
    const id = rename(question.hotspotId);
    if (id === null) delete next.hotspotId;
    else next.hotspotId = id;
  }
  return next;
}

const renameQuizHotspots = (quiz: SceneQuiz, rename: (id: string) => string | null): SceneQuiz => ({
  ...quiz,
  questions: quiz.questions.map((question) => renameQuestionHotspots(question, rename)),
});

/** The scene holding only `hotspots`; its quiz no longer names the hotspots that went. */
export function withHotspots(scene: TourScene, hotspots: Hotspot[]): TourScene {
  if (hotspots.length === scene.hotspots.length && hotspots.every((h, i) => h === scene.hotspots[i])) return scene;
  if (!scene.quiz || hotspots.length === scene.hotspots.length) return { ...scene, hotspots };
  const kept = new Set(hotspots.map((h) => h.id));
  return { ...scene, hotspots, quiz: renameQuizHotspots(scene.quiz, (id) => (kept.has(id) ? id : null)) };
}

/** A quiz whose hotspot ids are changed by `ids` (old id → new id); ids not in it stay as they are. */
export const quizWithHotspotIds = (quiz: SceneQuiz, ids: ReadonlyMap<string, string>): SceneQuiz => renameQuizHotspots(quiz, (id) => ids.get(id) ?? id);
