// The guided tour on flat screens, phones and in VR: the header's "Play tour" toggle, the bar with the stop's
// scene, caption, count, progress and controls, and the hands-free run through the author's stops
// (open the scene, turn to the stop's view, speak its voice-over with the music stepped down, move on
// when its time is up and the voice-over has finished). Any press or key outside its own controls
// pauses it. It can start by itself once, loop, and restart after the visitor has been idle (a kiosk).
// Started in VR, the stop's caption card floats before its subject with a "Look this way" pointer.

import { Square } from 'lucide';
import type { PlayerCore } from '../../core/index.ts';
import { byId, setButtonLabel, setHidden } from '../../core/dom.ts';
import { assetById, sceneById, sourceForAsset } from '../../core/lookups.ts';
import { uiIcons } from '../../core/uiIcons.ts';
import { usableGuidedStops } from '../../shared/guidedStops.ts';
import { lineIcon } from '../../shared/lineIcon.ts';
import { createVrGuide } from './vrGuide.ts';
import {
  frameStepMs,
  GUIDED_DRIFT_DEGREES_PER_SECOND,
  GUIDED_ZOOM_MS,
  idleRestartDue,
  nextStopIndex,
  NO_NARRATION,
  planTurn,
  progressPercent,
  stepNarration,
  stopDurationMs,
  stopIsOver,
  stopTargetView,
  turnView,
  type GuidedTurn,
  type NarrationState,
} from './steps.ts';

type GuidedState = 'off' | 'playing' | 'paused';

export const GUIDED_TOUR_END_TEXT = 'End of the guided tour - look around freely';
const STOP_GLYPH = lineIcon(Square, 'currentColor');

export function installGuidedTour(core: PlayerCore): void {
  const { config, modes, events, view, services } = core;
  const openScene = services.need('openScene');
  const showVrTitle = services.need('showVrTitle');
  const settings = config.project.guidedTour;
  const stops = usableGuidedStops(config.project);
  const toggle = byId('guidedTourToggle');
  const bar = byId('guidedTourBar');
  const progress = byId('guidedTourProgress');
  const pauseButton = byId('guidedTourPause');
  const audio = byId<HTMLAudioElement>('narrationAudio');

  let state: GuidedState = 'off';
  let index = 0;
  /** Bumped when a stop starts and when the tour stops: a stop still loading then abandons itself. */
  let token = 0;
  let ready = false;
  let elapsed = 0;
  let duration = 0;
  let narration: NarrationState = NO_NARRATION;
  /** Removes the listeners of the voice-over now loaded, so a superseded one is never heard from. */
  let forgetNarration: (() => void) | null = null;
  let turn: GuidedTurn | null = null;
  let lastFrameAt = 0;
  let autoStarted = false;
  let lastInputAt = performance.now();
  let inVr = false;

  const isAvailable = () => stops.length > 0 && !modes.is('training');
  const currentStop = () => stops[index]!;

  function renderToggle(): void {
    if (!toggle) return;
    const on = state !== 'off';
    toggle.classList.add('guided-tour-toggle');
    toggle.classList.toggle('active', on);
    toggle.innerHTML = `${on ? STOP_GLYPH : uiIcons.play}<span class="guided-tour-toggle-text">${on ? 'Stop tour' : 'Play tour'}</span>`;
    setButtonLabel(toggle, on ? 'Stop the guided tour' : 'Play the guided tour');
  }

  function renderBar(): void {
    if (!bar) return;
    bar.hidden = state === 'off' || inVr;
    if (bar.hidden) return;
    const stop = currentStop();
    const title = byId('guidedTourTitle');
    if (title) title.textContent = sceneById(stop.sceneId)?.name ?? '';
    const caption = byId('guidedTourCaption');
    const text = typeof stop.caption === 'string' ? stop.caption.trim() : '';
    if (caption) {
      caption.textContent = text;
      caption.hidden = text === '';
    }
    const count = byId('guidedTourCount');
    if (count) count.textContent = `${index + 1} / ${stops.length}`;
    bar.classList.toggle('paused', state !== 'playing');
    if (pauseButton) {
      pauseButton.innerHTML = state === 'playing' ? uiIcons.pause : uiIcons.play;
      setButtonLabel(pauseButton, state === 'playing' ? 'Pause' : 'Continue');
    }
  }

  const setProgress = (percent: string) => {
    if (progress) progress.style.width = `${percent}%`;
  };

  function setState(next: GuidedState): void {
    state = next;
    modes.set('guidedTour', next !== 'off');
    renderToggle();
    renderBar();
  }

  // Voice-over ------------------------------------------------------------------------------------

  function narrationFinished(): void {
    narration = NO_NARRATION;
    modes.set('narrating', false);
  }

  function stopNarration(): void {
    forgetNarration?.();
    forgetNarration = null;
    narrationFinished();
    if (!audio) return;
    audio.pause();
    audio.removeAttribute('src');
    audio.load();
  }

  /** Plays the loaded voice-over; a refusal (no gesture yet, a load error) lets the stop run silently. */
  function playNarration(): void {
    if (!audio || narration.done) return;
    modes.set('narrating', true);
    const playing = audio.play();
    const stopToken = token;
    playing?.catch(() => {
      if (stopToken === token && state === 'playing') narrationFinished();
    });
  }

  function loadNarration(source: string): void {
    if (!audio) return;
    const finished = () => narrationFinished();
    audio.addEventListener('ended', finished);
    audio.addEventListener('error', finished);
    forgetNarration = () => {
      audio.removeEventListener('ended', finished);
      audio.removeEventListener('error', finished);
    };
    audio.src = source;
    narration = { done: false, position: 0, stalledMs: 0 };
    if (state === 'playing') playNarration();
  }

  // Stops -----------------------------------------------------------------------------------------

  function turnTowardStop(): void {
    const stop = currentStop();
    turn = inVr ? null : planTurn(view, stopTargetView(stop, sceneById(stop.sceneId)), performance.now(), config.prefersReducedMotion);
  }

  async function goToStop(next: number): Promise<void> {
    const stopToken = ++token;
    index = next;
    ready = false;
    turn = null;
    stopNarration();
    renderBar();
    setProgress('0');
    const stop = currentStop();
    if (core.active.id !== stop.sceneId || !core.active.scene) {
      await openScene(stop.sceneId, inVr ? {} : { zoomMs: GUIDED_ZOOM_MS }).catch(() => undefined);
      if (stopToken !== token) return;
    }
    elapsed = 0;
    duration = stopDurationMs(stop);
    const source = sourceForAsset(assetById(stop.narrationAssetId));
    if (source) loadNarration(source);
    turnTowardStop();
    ready = true;
  }

  function start(at = 0): void {
    if (!isAvailable()) return;
    inVr = modes.is('vr');
    lastFrameAt = 0;
    setState('playing');
    void goToStop(Math.min(Math.max(0, at), stops.length - 1));
  }

  function stop(): void {
    if (state === 'off') return;
    token++;
    turn = null;
    ready = false;
    stopNarration();
    setState('off');
    // A kiosk restart waits the full idle time from the end of the tour.
    lastInputAt = performance.now();
  }

  function pause(): void {
    if (state !== 'playing') return;
    turn = null;
    audio?.pause();
    modes.set('narrating', false);
    setState('paused');
  }

  function resume(): void {
    if (state !== 'paused') return;
    lastFrameAt = 0;
    setState('playing');
    // The visitor wandered to another scene meanwhile: the stop starts again from its beginning.
    if (core.active.id !== currentStop().sceneId) {
      void goToStop(index);
      return;
    }
    turnTowardStop();
    if (!narration.done && audio?.getAttribute('src')) playNarration();
  }

  function advance(step: 1 | -1): void {
    const next = nextStopIndex(index, step, stops.length, settings?.loop === true);
    if (next !== 'end') {
      void goToStop(next);
      return;
    }
    const wasInVr = inVr;
    stop();
    if (wasInVr) showVrTitle('Guided tour', 'Finished - look around freely');
    else core.showToast(GUIDED_TOUR_END_TEXT);
  }

  // The clock -------------------------------------------------------------------------------------

  const idleRestartDueNow = (now: number) => idleRestartDue(settings?.idleRestartSeconds, now, lastInputAt) && !modes.is('panelOpen');

  core.frame.add('turn', () => {
    const now = performance.now();
    const step = frameStepMs(now, lastFrameAt);
    lastFrameAt = now;
    const available = isAvailable() && modes.is('chrome');
    setHidden(toggle, !available);
    if (state === 'off') {
      if (!available || modes.is('loading') || !core.active.scene) return;
      if (settings?.autoStart === true && !autoStarted) {
        autoStarted = true;
        start(0);
      } else if (idleRestartDueNow(now)) {
        start(0);
      }
      return;
    }
    if (state === 'paused') {
      if (idleRestartDueNow(now)) start(0);
      return;
    }
    if (!ready || modes.is('loading') || document.visibilityState === 'hidden') return;
    // In VR the clock waits while an in-world panel or the site map is open.
    if (inVr && (modes.is('vrPanel') || modes.is('vrMap'))) return;
    if (!inVr) {
      if (turn) {
        const { view: turned, done } = turnView(turn, now);
        view.set(turned);
        if (done) turn = null;
      } else if (!config.prefersReducedMotion && step > 0) {
        view.set({ yaw: view.yaw + (GUIDED_DRIFT_DEGREES_PER_SECOND * step) / 1000 });
      }
    }
    elapsed += step;
    if (audio && !narration.done) narration = stepNarration(narration, audio.currentTime, step);
    setProgress(progressPercent(elapsed, duration));
    if (stopIsOver(elapsed, duration, narration)) advance(1);
  });

  // Training starting, or VR entered or left, ends the tour at once (not at the next frame, which a
  // quick enter and leave could slip between).
  modes.watch('training', (on) => {
    if (on) stop();
  });
  modes.watch('vr', (on) => {
    if (on !== inVr) stop();
  });

  // Controls and the visitor ----------------------------------------------------------------------

  const isOwnControl = (target: EventTarget | null | undefined) =>
    target instanceof Node && Boolean(bar?.contains(target) || toggle?.contains(target));

  events.on('visitorInput', ({ kind, target }) => {
    if (kind === 'release') return;
    lastInputAt = performance.now();
    if (kind !== 'remote' && state === 'playing' && !inVr && !isOwnControl(target)) pause();
  });

  toggle?.addEventListener('click', () => (state === 'off' ? start(0) : stop()));
  pauseButton?.addEventListener('click', () => (state === 'playing' ? pause() : resume()));
  const step = (by: 1 | -1) => {
    if (state === 'off') return;
    // A paused tour plays again: the neighbouring stop starts its voice-over as usual.
    if (state === 'paused') setState('playing');
    lastFrameAt = 0;
    advance(by);
  };
  byId('guidedTourPrev')?.addEventListener('click', () => step(-1));
  byId('guidedTourNext')?.addEventListener('click', () => step(1));
  byId('guidedTourClose')?.addEventListener('click', stop);

  // In VR the head turns, not the tour: the stop's card floats in front of its subject instead.
  const vrGuide = createVrGuide(core);
  core.frame.add('vr', () => {
    const shown = modes.is('vr') && inVr && state !== 'off' && ready;
    const stop = shown ? currentStop() : null;
    const scene = stop ? sceneById(stop.sceneId) : undefined;
    vrGuide.update(
      stop && {
        index,
        count: stops.length,
        title: (scene?.name || '').trim() || 'Scene',
        caption: stop.caption ?? '',
        target: stopTargetView(stop, scene),
        progress: duration > 0 ? elapsed / duration : 0,
      },
      modes.is('vrPanel') || modes.is('vrMap'),
    );
  });

  renderToggle();
  services.provide('startGuidedTour', start);
  services.provide('stopGuidedTour', stop);
}
