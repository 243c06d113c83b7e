import { describe, expect, it } from 'vitest';
import {
  finishedRoomResult,
  isAnswerableQuestion,
  overallScoreLine,
  passThreshold,
  questionPoints,
  quizQuestions,
  sceneHasQuiz,
  scorePercent,
  totalPointsForScene,
  trainingChoiceLabels,
  trainingPhase,
  trainingStatusText,
} from './training.ts';
import type { Hotspot, QuizQuestion, TourScene } from './types.ts';

const spot = (id: string, showIn?: 'vr' | 'browser'): Hotspot => ({ id, type: 'info', label: id, position: { yaw: 0, pitch: 0 }, showIn }) as Hotspot;
const room = { hotspots: [spot('a'), spot('b'), spot('headset', 'vr')] };
const q = (question: Partial<QuizQuestion>): QuizQuestion => ({ type: 'read-confirm', prompt: 'P', ...question }) as QuizQuestion;

describe('answerable questions', () => {
  it.each([
    ['a read-confirm question', q({}), true],
    ['a read-confirm question about a deleted hotspot', q({ hotspotId: 'gone' }), true],
    ['multiple choice with a right option', q({ type: 'multiple-choice', options: [{ text: 'x', isCorrect: false }, { text: 'y', isCorrect: true }] }), true],
    ['multiple choice without a right option', q({ type: 'multiple-choice', options: [{ text: 'x', isCorrect: false }] }), false],
    ['multiple choice without options', q({ type: 'multiple-choice' }), false],
    ['find-correct with a correct hotspot', q({ type: 'find-correct', correctHotspotIds: ['gone', 'a'], decoyHotspotIds: ['b'] }), true],
    ['find-correct whose correct hotspot was deleted', q({ type: 'find-correct', correctHotspotIds: ['gone'] }), false],
    ['find-correct whose correct hotspot shows only in VR', q({ type: 'find-correct', correctHotspotIds: ['headset'] }), false],
    ['find-correct without a correct hotspot', q({ type: 'find-correct', decoyHotspotIds: ['a'] }), false],
    ['a sequence of existing hotspots', q({ type: 'sequence', sequenceHotspotIds: ['b', 'a'] }), true],
    ['an empty sequence', q({ type: 'sequence', sequenceHotspotIds: [] }), false],
    ['a sequence with a deleted step', q({ type: 'sequence', sequenceHotspotIds: ['a', 'gone'] }), false],
    ['a sequence with a step that is no id', q({ type: 'sequence', sequenceHotspotIds: ['a', 7 as unknown as string] }), false],
    ['an unknown kind', q({ type: 'essay' as QuizQuestion['type'] }), false],
    ['no record', null, false],
  ])('%s: %s', (_name, question, expected) => {
    expect(isAnswerableQuestion(question, room)).toBe(expected);
  });

  it('leaves unanswerable questions out of the quiz, its points and whether the room has one', () => {
    const scene = {
      ...room,
      quiz: { enabled: true, questions: [q({ points: 2 }), q({ type: 'sequence', sequenceHotspotIds: [], points: 5 }), q({ points: 3 })] },
    } as Partial<TourScene>;
    expect(quizQuestions(scene)).toHaveLength(2);
    expect(totalPointsForScene(scene)).toBe(5);
    expect(sceneHasQuiz(scene)).toBe(true);
    expect(sceneHasQuiz({ ...room, quiz: { enabled: true, questions: [q({ type: 'find-correct' })] } })).toBe(false);
    expect(sceneHasQuiz({ ...room, quiz: { enabled: false, questions: [q({})] } })).toBe(false);
    expect(sceneHasQuiz({})).toBe(false);
  });
});

describe('scoring', () => {
  it.each([
    [undefined, 0],
    [4, 4],
    [-3, 0],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
    ['5', 0],
  ])('points %s count %d', (points, expected) => {
    expect(questionPoints({ points: points as number })).toBe(expected);
  });

  it.each([
    [undefined, 70],
    [null, 70],
    [50, 50],
    [Number.NaN, 70],
  ])('pass mark %s is %d', (threshold, expected) => {
    expect(passThreshold({ quiz: { enabled: true, questions: [], passThreshold: threshold as number } })).toBe(expected);
  });

  it.each([
    [0, 0, 100],
    [1, 8, 13],
    [2, 3, 67],
    [7, 10, 70],
  ])('%d of %d is %d%%', (score, total, percent) => {
    expect(scorePercent(score, total)).toBe(percent);
  });

  it('passes a room at the pass mark and fails it below', () => {
    expect(finishedRoomResult(7, 10, 70)).toEqual({ status: 'passed', score: 7, total: 10 });
    expect(finishedRoomResult(6, 10, 70).status).toBe('failed');
    expect(finishedRoomResult(0, 0, 70).status).toBe('passed');
  });

  it('adds up only rooms passed or failed', () => {
    expect(overallScoreLine([])).toBe('No quizzes completed yet.');
    expect(overallScoreLine([{ status: 'skipped', score: 0, total: 5 }])).toBe('No quizzes completed yet.');
    expect(
      overallScoreLine([
        { status: 'passed', score: 3, total: 3 },
        { status: 'skipped', score: 0, total: 9 },
        { status: 'failed', score: 1, total: 3 },
      ]),
    ).toBe('Overall score: 4/6 (67%)');
  });
});

describe('training texts', () => {
  it.each([
    [undefined, false, 'Learning'],
    [undefined, true, 'Quiz'],
    [{ status: 'skipped', score: 0, total: 2 }, false, 'Skipped'],
    [{ status: 'failed', score: 0, total: 2 }, false, 'Complete'],
    [{ status: 'passed', score: 2, total: 2 }, true, 'Quiz'],
  ] as const)('result %j, question active %s: %s', (result, active, phase) => {
    expect(trainingPhase(result, active)).toBe(phase);
  });

  it('writes the status pill and the choice labels, blank labels taking the defaults', () => {
    expect(trainingStatusText(1, 3, 'Learning')).toBe('Room 1 of 3 · Learning');
    expect(trainingChoiceLabels({ tourButtonLabel: '  ', trainingButtonLabel: ' Learn ' })).toEqual({ tour: 'Explore Tour', training: 'Learn' });
    expect(trainingChoiceLabels(undefined)).toEqual({ tour: 'Explore Tour', training: 'Start Training' });
  });
});
