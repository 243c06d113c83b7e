import { describe, expect, it } from 'vitest';
import type { QuizQuestion } from '../../../../document/index.ts';
import { advanceAttempt, answerByHotspot, answerInPanel, currentQuestion, startAttempt, type QuizAttempt } from './quiz.ts';

const choice: QuizQuestion = { type: 'multiple-choice', prompt: 'Which?', points: 2, options: [{ text: 'no', isCorrect: false }, { text: 'yes', isCorrect: true }] };
const find: QuizQuestion = { type: 'find-correct', prompt: 'Find', points: 3, correctHotspotIds: ['door'], decoyHotspotIds: ['window'] };
const sequence: QuizQuestion = { type: 'sequence', prompt: 'Order', points: 1, sequenceHotspotIds: ['a', 'b', 'c'] };

describe('a quiz attempt', () => {
  it('takes a wrong answer without cost, a right one once, and moves on 1100 ms later', () => {
    let attempt = startAttempt('s', [choice, find], 5);
    expect(answerInPanel(attempt, false, 0).outcome).toBe('incorrect');
    const right = answerInPanel(attempt, true, 100);
    expect(right.outcome).toBe('correct');
    attempt = right.attempt;
    expect(attempt.score).toBe(2);
    expect(answerInPanel(attempt, true, 150).outcome).toBe('ignored');
    expect(advanceAttempt(attempt, 1199).moved).toBe(false);
    const moved = advanceAttempt(attempt, 1200);
    expect(moved).toMatchObject({ moved: true, finished: false });
    expect(currentQuestion(moved.attempt)).toBe(find);
  });

  it('answers find-the-hotspot with listed hotspots only, counting a double click once', () => {
    const attempt = startAttempt('s', [find], 3);
    expect(answerByHotspot(attempt, 'sofa', 0)).toMatchObject({ consumed: false, outcome: 'ignored' });
    expect(answerByHotspot(attempt, 'window', 0)).toMatchObject({ consumed: true, outcome: 'incorrect' });
    const first = answerByHotspot(attempt, 'door', 10);
    expect(first).toMatchObject({ consumed: true, outcome: 'correct' });
    const second = answerByHotspot(first.attempt, 'door', 20);
    expect(second).toMatchObject({ consumed: true, outcome: 'ignored' });
    expect(second.attempt.score).toBe(3);
    const done = advanceAttempt(second.attempt, 2000);
    expect(done).toMatchObject({ moved: true, finished: true });
    expect(done.attempt.index).toBe(1);
  });

  it('takes a sequence in order only, keeping the progress after a wrong click', () => {
    let attempt: QuizAttempt = startAttempt('s', [sequence], 1);
    const wrong = answerByHotspot(attempt, 'b', 0);
    expect(wrong).toMatchObject({ consumed: true, outcome: 'incorrect' });
    expect(wrong.attempt.progress).toEqual([]);
    for (const id of ['a', 'b']) attempt = answerByHotspot(attempt, id, 0).attempt;
    expect(answerByHotspot(attempt, 'a', 0)).toMatchObject({ outcome: 'incorrect' });
    expect(attempt).toMatchObject({ progress: ['a', 'b'], completedAt: null, score: 0 });
    const last = answerByHotspot(attempt, 'c', 500);
    expect(last.attempt).toMatchObject({ score: 1, completedAt: 500 });
    expect(answerByHotspot(startAttempt('s', [sequence], 1), 'x', 0).consumed).toBe(false);
  });

  it('takes no hotspot as the answer to a panel question', () => {
    expect(answerByHotspot(startAttempt('s', [choice], 2), 'door', 0)).toMatchObject({ consumed: false, outcome: 'ignored' });
  });
});
