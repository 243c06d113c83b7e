// Training mode: after the welcome page, a tour with training on asks "How would you like to visit?".
// A visitor who picks training is offered each room's quiz on arrival, answers in the quiz panel or by
// clicking the room's hotspots, and ends with a summary of every room. The screens step aside in VR and
// come back as they were after. Results live in page memory only.

import {
  finishedRoomResult,
  overallScoreLine,
  passThreshold,
  quizQuestions,
  sceneHasQuiz,
  totalPointsForScene,
  trainingChoiceLabels,
  trainingPhase,
  trainingStatusText,
  type Hotspot,
  type QuizQuestion,
  type RoomResult,
  type TourScene,
} from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { byId, createElement, isShown, nextFrame } from '../../core/dom.ts';
import { sceneById } from '../../core/lookups.ts';
import { ADVANCE_MS, advanceAttempt, answerByHotspot, answerInPanel, currentQuestion, startAttempt, type QuizAttempt, type QuizOutcome } from './quiz.ts';

const SCREEN_FADE_MS = 420;
const FLASH_MS = 700;
const FEEDBACK_MS = 1600;

export function installTraining(core: PlayerCore): void {
  const { config, modes, events } = core;
  const project = config.project;
  const scenes: TourScene[] = project.scenes ?? [];
  if (project.training?.enabled !== true || scenes.length === 0) return;
  const choice = byId('modeChoiceScreen');
  const pill = byId('trainingStatusPill');
  const prompt = byId('quizPrompt');
  const panel = byId('quizPanel');
  const results = byId('trainingResultsScreen');
  if (!choice || !pill || !prompt || !panel || !results) return;
  const openScene = core.services.need('openScene');

  const roomResults = new Map<string, RoomResult>();
  let attempt: QuizAttempt | null = null;
  let advanceTimer: ReturnType<typeof setTimeout> | null = null;
  let suspended: { choice: boolean; prompt: boolean; panel: boolean; results: boolean } | null = null;
  const quizRooms = () => scenes.filter(sceneHasQuiz);
  const shownScene = () => sceneById(core.active.id);

  // A screen fades in on the frame after it shows and is hidden once its fade-out ends; a close before
  // that frame, or a show during the fade-out, wins over the step still pending.
  const openScreens = new Set<HTMLElement>();
  const showScreen = (screen: HTMLElement) => {
    openScreens.add(screen);
    screen.hidden = false;
    nextFrame(() => {
      if (openScreens.has(screen)) screen.classList.remove('dismissed');
    });
  };
  const closeScreen = (screen: HTMLElement) => {
    openScreens.delete(screen);
    screen.classList.add('dismissed');
    setTimeout(() => {
      if (!openScreens.has(screen)) screen.hidden = true;
    }, SCREEN_FADE_MS);
  };

  function updatePill(): void {
    pill!.hidden = !modes.is('training') || suspended !== null;
    if (pill!.hidden) return;
    const index = scenes.findIndex((scene) => scene.id === core.active.id);
    const questionActive = attempt !== null && currentQuestion(attempt) !== undefined;
    pill!.textContent = trainingStatusText(index + 1, scenes.length, trainingPhase(roomResults.get(core.active.id), questionActive));
  }

  // The mode choice, once per page load, when the welcome page is gone (or there is none).
  let choiceOffered = false;
  modes.watch('welcome', (welcome) => {
    if (welcome || choiceOffered) return;
    choiceOffered = true;
    const labels = trainingChoiceLabels(project.training);
    const tour = byId('modeChoiceTour');
    const training = byId('modeChoiceTraining');
    if (tour) tour.textContent = labels.tour;
    if (training) training.textContent = labels.training;
    showScreen(choice!);
    tour?.focus();
    let chosen = false;
    tour?.addEventListener('click', () => {
      if (chosen) return;
      chosen = true;
      closeScreen(choice!);
    });
    training?.addEventListener('click', () => {
      if (chosen) return;
      chosen = true;
      modes.set('training', true);
      closeScreen(choice!);
      maybeShowPrompt();
    });
  });

  function maybeShowPrompt(): void {
    updatePill();
    const scene = shownScene();
    const offer = modes.is('training') && scene !== undefined && !roomResults.has(scene.id) && attempt === null && sceneHasQuiz(scene) && !modes.is('vr');
    prompt!.hidden = !offer;
    if (!offer) return;
    const text = byId('quizPromptText');
    if (text) text.textContent = `Ready for the ${(scene!.name ?? '').trim() || 'room'} quiz?`;
  }

  byId('quizPromptStart')?.addEventListener('click', () => {
    const scene = shownScene();
    prompt.hidden = true;
    if (!scene) return;
    attempt = startAttempt(scene.id, quizQuestions(scene), totalPointsForScene(scene));
    showQuestion();
  });
  byId('quizPromptSkip')?.addEventListener('click', () => {
    prompt.hidden = true;
    skipRoom();
  });

  function skipRoom(): void {
    const scene = shownScene();
    clearAttempt();
    if (!scene) return;
    roomResults.set(scene.id, { status: 'skipped', score: 0, total: totalPointsForScene(scene) });
    updatePill();
    checkAllDone();
  }

  function clearAttempt(): void {
    attempt = null;
    if (advanceTimer) clearTimeout(advanceTimer);
    advanceTimer = null;
    panel!.hidden = true;
    panel!.replaceChildren();
  }

  function showQuestion(): void {
    const question = attempt && currentQuestion(attempt);
    if (!attempt || !question) {
      finishQuiz();
      return;
    }
    updatePill();
    renderQuestion(question);
  }

  function renderQuestion(question: QuizQuestion): void {
    panel!.hidden = false;
    panel!.replaceChildren(createElement('p', 'quiz-panel-prompt', question.prompt ?? ''));
    if (question.type === 'multiple-choice') {
      for (const option of question.options ?? []) {
        const button = createElement('button', 'quiz-panel-option', typeof option?.text === 'string' ? option.text : '');
        button.type = 'button';
        button.addEventListener('click', () => {
          const correct = option?.isCorrect === true;
          const outcome = answer(answerInPanel(attempt!, correct, performance.now()));
          if (outcome !== 'incorrect') return;
          button.classList.add('quiz-panel-option-incorrect');
          setTimeout(() => button.classList.remove('quiz-panel-option-incorrect'), FLASH_MS);
        });
        panel!.append(button);
      }
    } else if (question.type === 'read-confirm') {
      const target = (shownScene()?.hotspots ?? []).find((hotspot) => hotspot.id === question.hotspotId);
      const hint = target ? `Open "${(target.label ?? '').trim() || 'the hotspot'}" then confirm.` : 'Review this room, then confirm.';
      const button = createElement('button', 'quiz-panel-option', 'Got it');
      button.type = 'button';
      button.addEventListener('click', () => answer(answerInPanel(attempt!, true, performance.now())));
      panel!.append(createElement('p', 'quiz-panel-hint', hint), button);
    } else {
      panel!.append(createElement('p', 'quiz-panel-hint', question.type === 'sequence' ? 'Click the hotspots in the correct order.' : 'Click the correct hotspot in the scene.'));
    }
    // A way out of every question: the room counts as skipped and can be retaken from the summary.
    const skip = createElement('button', 'quiz-panel-skip', 'Skip this room');
    skip.type = 'button';
    skip.addEventListener('click', skipRoom);
    panel!.append(skip);
  }

  /** Takes an answer's outcome: feedback, and on a right answer the move on once its time is up. */
  function answer(step: { attempt: QuizAttempt; outcome: QuizOutcome }): QuizOutcome {
    const question = attempt && currentQuestion(attempt);
    attempt = step.attempt;
    if (step.outcome === 'incorrect') showWrongFeedback(question?.feedbackIncorrect);
    if (step.outcome === 'correct' && attempt.completedAt !== null) {
      const text = (question?.feedbackCorrect ?? '').trim() || 'Correct!';
      panel!.replaceChildren(createElement('p', 'quiz-panel-feedback correct', text));
      advanceTimer = setTimeout(() => {
        advanceTimer = null;
        if (!attempt) return;
        attempt = advanceAttempt(attempt, attempt.completedAt! + ADVANCE_MS).attempt;
        showQuestion();
      }, ADVANCE_MS);
    }
    return step.outcome;
  }

  function showWrongFeedback(text: string | undefined): void {
    const feedback = (text ?? '').trim();
    if (!feedback) return;
    const line = createElement('p', 'quiz-panel-feedback incorrect', feedback);
    panel!.append(line);
    setTimeout(() => line.remove(), FEEDBACK_MS);
  }

  function finishQuiz(): void {
    const done = attempt;
    clearAttempt();
    if (!done) return;
    const scene = sceneById(done.sceneId);
    roomResults.set(done.sceneId, finishedRoomResult(done.score, done.total, passThreshold(scene)));
    updatePill();
    checkAllDone();
  }

  function checkAllDone(): void {
    const rooms = quizRooms();
    if (rooms.length > 0 && rooms.every((scene) => roomResults.has(scene.id))) openResults();
  }

  function openResults(): void {
    const list = byId('trainingResultsList');
    list?.replaceChildren(
      ...quizRooms().map((scene) => {
        const result = roomResults.get(scene.id);
        const row = createElement('div', 'training-results-row');
        row.append(createElement('span', 'training-results-name', (scene.name ?? '').trim() || 'Scene'));
        if (!result) {
          row.append(createElement('span', 'training-results-status', 'Not started'));
        } else if (result.status === 'skipped') {
          row.classList.add('skipped');
          const retake = createElement('button', 'training-results-retake', 'Retake');
          retake.type = 'button';
          retake.addEventListener('click', () => {
            roomResults.delete(scene.id);
            closeScreen(results!);
            if (scene.id === core.active.id) maybeShowPrompt();
            else void openScene(scene.id);
          });
          row.append(createElement('span', 'training-results-status', 'Skipped'), retake);
        } else {
          if (result.status === 'failed') row.classList.add('failed');
          row.append(createElement('span', 'training-results-status', `${result.score}/${result.total}${result.status === 'passed' ? ' ✓' : ''}`));
        }
        return row;
      }),
    );
    const overall = byId('trainingResultsOverall');
    if (overall) overall.textContent = overallScoreLine(roomResults.values());
    showScreen(results!);
  }
  pill.addEventListener('click', openResults);
  byId('trainingResultsClose')?.addEventListener('click', () => closeScreen(results));

  core.services.provide('answerQuiz', (hotspot: Hotspot) => {
    if (!attempt || modes.is('vr')) return false;
    const step = answerByHotspot(attempt, hotspot.id, performance.now());
    if (!step.consumed) return false;
    if (step.outcome !== 'ignored') pulseMarker(hotspot.id, step.outcome === 'correct');
    answer(step);
    return true;
  });

  events.on('sceneWillOpen', () => {
    clearAttempt();
    prompt.hidden = true;
  });
  events.on('sceneOpened', maybeShowPrompt);

  modes.watch('vr', (inVr) => {
    if (inVr && !suspended) {
      suspended = { choice: isShown(choice), prompt: isShown(prompt), panel: isShown(panel), results: isShown(results) };
      for (const element of [choice, prompt, panel, results, pill]) element.hidden = true;
    } else if (!inVr && suspended) {
      const was = suspended;
      suspended = null;
      choice.hidden = !was.choice;
      panel.hidden = !was.panel;
      results.hidden = !was.results;
      maybeShowPrompt();
    }
  });
}

/** Rings a hotspot's marker green or red for a moment. */
function pulseMarker(hotspotId: string, correct: boolean): void {
  const className = correct ? 'quiz-pulse-correct' : 'quiz-pulse-incorrect';
  for (const node of document.querySelectorAll<HTMLElement>('#overlay [data-hotspot-id]')) {
    if (node.dataset.hotspotId !== hotspotId) continue;
    node.classList.add(className);
    setTimeout(() => node.classList.remove(className), FLASH_MS);
  }
}
