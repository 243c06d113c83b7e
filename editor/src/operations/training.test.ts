import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { Hotspot, QuizQuestion, TourDocument } from '../model.ts';
import {
  addOption,
  addQuestion,
  moveQuestion,
  questionProblem,
  removeOption,
  removeQuestion,
  setCorrectOption,
  setPassThreshold,
  setQuestionType,
  setQuizEnabled,
  toggleHotspotAnswer,
  updateQuestion,
} from './training.ts';

const spot = (id: string): Hotspot => ({ id, type: 'info', label: id, position: { yaw: 0, pitch: 0 } });

function room(questions: QuizQuestion[] = []): TourDocument {
  return {
    ...createTourDocument('Lab'),
    scenes: [
      { id: 'lab', name: 'Lab', panoramaAssetId: 'p', hotspots: [spot('h1'), spot('h2'), spot('h3')], quiz: { enabled: true, passThreshold: 70, questions } },
      { id: 'hall', name: 'Hall', panoramaAssetId: 'p', hotspots: [spot('other')] },
    ],
  };
}
const mc = (): QuizQuestion => ({ type: 'multiple-choice', prompt: 'Which?', points: 1, options: [{ text: 'A', isCorrect: false }, { text: 'B', isCorrect: true }, { text: 'C', isCorrect: false }] });
const quiz = (d: TourDocument, id = 'lab') => d.scenes.find((s) => s.id === id)!.quiz!;

describe('quiz operations', () => {
  it('gives a room without a quiz a switched-off one with the default pass mark', () => {
    const result = setQuizEnabled(room(), 'hall', true)!;
    expect(quiz(result.document, 'hall')).toEqual({ enabled: true, passThreshold: 70, questions: [] });
    expect(result.message).toBe('Updated quiz');
    expect(setQuizEnabled(room(), 'gone', true)).toBeNull();
  });

  it.each([
    [150, 100],
    [-4, 0],
    [66.6, 67],
  ])('pass mark %d is stored as %d', (value, stored) => {
    expect(quiz(setPassThreshold(room(), 'lab', value)!.document).passThreshold).toBe(stored);
  });

  it.each([
    ['multiple-choice', { options: [{ text: '', isCorrect: true }, { text: '', isCorrect: false }] }],
    ['read-confirm', {}],
    ['find-correct', { correctHotspotIds: [], decoyHotspotIds: [] }],
    ['sequence', { sequenceHotspotIds: [] }],
  ] as const)('a new %s question starts ready to fill in', (type, extra) => {
    const result = addQuestion(room(), 'lab', type)!;
    expect(result.message).toBe('Added a quiz question');
    expect(quiz(result.document).questions).toEqual([{ type, prompt: '', points: 1, ...extra }]);
  });

  it('keeps exactly one correct option whatever is marked or removed', () => {
    const d = room([mc()]);
    const marked = setCorrectOption(d, 'lab', 0, 2)!.document;
    expect(quiz(marked).questions[0].options!.map((o) => o.isCorrect)).toEqual([false, false, true]);
    const removedCorrect = removeOption(d, 'lab', 0, 1)!.document;
    expect(quiz(removedCorrect).questions[0].options).toEqual([{ text: 'A', isCorrect: true }, { text: 'C', isCorrect: false }]);
    const removedWrong = removeOption(d, 'lab', 0, 0)!.document;
    expect(quiz(removedWrong).questions[0].options!.map((o) => o.isCorrect)).toEqual([true, false]);
    const added = addOption(d, 'lab', 0)!.document;
    expect(quiz(added).questions[0].options!.filter((o) => o.isCorrect)).toHaveLength(1);
  });

  it.each([
    [{ points: -3 }, 'points', 0],
    [{ points: 2.6 }, 'points', 3],
    [{ feedbackCorrect: '   ' }, 'feedbackCorrect', undefined],
    [{ feedbackIncorrect: 'Try again' }, 'feedbackIncorrect', 'Try again'],
  ] as const)('question change %j', (changes, key, stored) => {
    const q = quiz(updateQuestion(room([{ ...mc(), feedbackCorrect: 'Yes' }]), 'lab', 0, changes)!.document).questions[0];
    if (stored === undefined) expect(q).not.toHaveProperty(key);
    else expect(q[key]).toBe(stored);
  });

  it('hotspot answers: only hotspots of the same room, never both right and decoy, sequences in click order', () => {
    const d = room([{ type: 'find-correct', prompt: 'Find', correctHotspotIds: ['h1'], decoyHotspotIds: ['h2'] }, { type: 'sequence', prompt: 'Order', sequenceHotspotIds: [] }]);
    expect(toggleHotspotAnswer(d, 'lab', 0, 'correct', 'other')).toBeNull();
    const moved = quiz(toggleHotspotAnswer(d, 'lab', 0, 'correct', 'h2')!.document).questions[0];
    expect(moved).toMatchObject({ correctHotspotIds: ['h1', 'h2'], decoyHotspotIds: [] });
    const decoy = quiz(toggleHotspotAnswer(d, 'lab', 0, 'decoy', 'h1')!.document).questions[0];
    expect(decoy).toMatchObject({ correctHotspotIds: [], decoyHotspotIds: ['h2', 'h1'] });
    let seq = toggleHotspotAnswer(d, 'lab', 1, 'sequence', 'h3')!.document;
    seq = toggleHotspotAnswer(seq, 'lab', 1, 'sequence', 'h1')!.document;
    expect(quiz(seq).questions[1].sequenceHotspotIds).toEqual(['h3', 'h1']);
    seq = toggleHotspotAnswer(seq, 'lab', 1, 'sequence', 'h3')!.document;
    expect(quiz(seq).questions[1].sequenceHotspotIds).toEqual(['h1']);
  });

  it('the read-confirm hotspot is set and removed', () => {
    const d = room([{ type: 'read-confirm', prompt: 'Read' }]);
    const set = toggleHotspotAnswer(d, 'lab', 0, 'hotspotId', 'h2')!.document;
    expect(quiz(set).questions[0].hotspotId).toBe('h2');
    expect(quiz(toggleHotspotAnswer(set, 'lab', 0, 'hotspotId', '')!.document).questions[0]).not.toHaveProperty('hotspotId');
  });

  it('changing the type keeps prompt, points and feedback and drops the old answers', () => {
    const q = quiz(setQuestionType(room([{ ...mc(), feedbackIncorrect: 'No' }]), 'lab', 0, 'sequence')!.document).questions[0];
    expect(q).toEqual({ type: 'sequence', prompt: 'Which?', points: 1, feedbackIncorrect: 'No', sequenceHotspotIds: [] });
  });

  it('reorders within the list and removes by position', () => {
    const d = room([mc(), { type: 'read-confirm', prompt: 'Two' }]);
    expect(moveQuestion(d, 'lab', 0, -1)).toBeNull();
    expect(moveQuestion(d, 'lab', 1, 1)).toBeNull();
    expect(quiz(moveQuestion(d, 'lab', 1, -1)!.document).questions.map((q) => q.prompt)).toEqual(['Two', 'Which?']);
    const removed = removeQuestion(d, 'lab', 1)!;
    expect(removed.message).toBe('Removed question 2 from the quiz');
    expect(quiz(removed.document).questions).toHaveLength(1);
    expect(removeQuestion(d, 'lab', 5)).toBeNull();
  });

  it.each([
    [{ ...mc(), prompt: ' ' }, 'Write the question.'],
    [{ ...mc(), options: [{ text: 'A', isCorrect: true }] }, 'Add at least two answers.'],
    [{ ...mc(), options: [{ text: 'A', isCorrect: true }, { text: '', isCorrect: false }] }, 'Fill in every answer.'],
    [mc(), null],
    [{ type: 'find-correct', prompt: 'F', correctHotspotIds: [] }, 'Mark at least one right hotspot.'],
    [{ type: 'sequence', prompt: 'S', sequenceHotspotIds: ['h1'] }, 'Pick at least two hotspots in order.'],
    [{ type: 'read-confirm', prompt: 'R' }, null],
  ] as const)('problem of %j', (q, problem) => {
    expect(questionProblem(q as QuizQuestion)).toBe(problem);
  });
});
