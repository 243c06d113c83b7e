// Scene extras beside the view: previous/next scene buttons in the bottom corners (walking the tour
// area by area, round at both ends), and the visitor's explore progress (top right), kept per tour in
// the browser, with a message the moment the last unseen scene opens. A scene counts as seen as soon
// as it opens, so a scene whose picture fails to load still counts. Both show only while the tour's
// interface does (not during a guided tour or in VR).

import {
  exploreDoneLink,
  exploredStorageKey,
  exploreProgress,
  readExploredList,
  sceneNeighbours,
  tourSceneSequence,
  visitScene,
  type TourScene,
} from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { byId, createElement } from '../../core/dom.ts';
import { readStoredText, storeText } from '../../core/storage.ts';
import { uiIcons } from '../../core/uiIcons.ts';

const DONE_MESSAGE_MS = 7000;

export function installSceneExtras(core: PlayerCore): void {
  const { config, modes } = core;
  const viewer = config.project.viewer;
  const scenes = config.project.scenes ?? [];
  if (scenes.length < 2) return;
  const layer = byId('xrOverlay') ?? byId('tour');
  const parts: Array<(visible: boolean) => void> = [];
  if (viewer?.sceneNavButtons === true) parts.push(installSceneNavButtons(core, layer));
  if (viewer?.exploreProgress === true) parts.push(installExploreProgress(core, layer));
  if (parts.length === 0) return;
  const apply = () => {
    const visible = modes.is('chrome') && !modes.is('guidedTour') && !modes.is('vr');
    for (const part of parts) part(visible);
  };
  for (const mode of ['chrome', 'guidedTour', 'vr'] as const) modes.watch(mode, apply);
}

function installSceneNavButtons(core: PlayerCore, layer: HTMLElement | null): (visible: boolean) => void {
  const openScene = core.services.need('openScene');
  const sequence = tourSceneSequence(core.config.project);
  const makeButton = (direction: 'prev' | 'next') => {
    const button = createElement('button', `scene-nav-button ${direction}`);
    button.type = 'button';
    button.hidden = true;
    const name = createElement('span', 'scene-nav-name');
    const arrow = createElement('span', 'scene-nav-arrow');
    arrow.innerHTML = direction === 'prev' ? uiIcons.chevronLeft : uiIcons.chevronRight;
    button.append(name, arrow);
    button.addEventListener('click', () => {
      const id = button.dataset.sceneId;
      if (id) void openScene(id);
    });
    layer?.append(button);
    return {
      button,
      show(scene: TourScene) {
        const label = scene.name ?? '';
        button.dataset.sceneId = scene.id;
        name.textContent = label;
        button.setAttribute('aria-label', `${direction === 'prev' ? 'Previous scene' : 'Next scene'}: ${label}`);
      },
    };
  };
  const previous = makeButton('prev');
  const next = makeButton('next');
  core.events.on('sceneWillOpen', ({ scene }) => {
    const neighbours = sceneNeighbours(sequence, scene.id);
    if (!neighbours) return;
    previous.show(neighbours.previous);
    next.show(neighbours.next);
  });
  return (visible) => {
    previous.button.hidden = !visible;
    next.button.hidden = !visible;
  };
}

function installExploreProgress(core: PlayerCore, layer: HTMLElement | null): (visible: boolean) => void {
  const project = core.config.project;
  const viewer = project.viewer;
  const sceneIds = (project.scenes ?? []).map((scene) => scene.id);
  const key = exploredStorageKey(project);
  let explored = readExploredList(readStoredText(key), sceneIds);

  const box = createElement('div', 'explore-progress');
  box.id = 'exploreProgress';
  box.hidden = true;
  const bar = createElement('span', 'explore-progress-fill');
  const track = createElement('div', 'explore-progress-bar');
  track.append(bar);
  const value = createElement('div', 'explore-progress-value');
  box.append(createElement('div', 'explore-progress-title', 'Explore'), track, value);
  layer?.append(box);

  const done = createElement('div', 'explore-done');
  done.id = 'exploreDone';
  done.setAttribute('role', 'status');
  done.hidden = true;
  done.append(createElement('strong', undefined, 'You have explored the whole tour'));
  const href = exploreDoneLink(viewer?.exploreDoneUrl);
  if (href) {
    const link = createElement('a', 'explore-done-link', (viewer?.exploreDoneLabel ?? '').trim() || 'Learn more');
    link.href = href;
    link.target = '_blank';
    link.rel = 'noopener noreferrer';
    done.append(link);
  }
  const close = createElement('button', 'explore-done-close', '×');
  close.type = 'button';
  close.setAttribute('aria-label', 'Close');
  done.append(close);
  layer?.append(done);
  let doneTimer: ReturnType<typeof setTimeout> | null = null;
  let doneShowing = false;
  const hideDone = () => {
    doneShowing = false;
    done.hidden = true;
    if (doneTimer) clearTimeout(doneTimer);
    doneTimer = null;
  };
  close.addEventListener('click', hideDone);
  const showDone = () => {
    doneShowing = true;
    done.hidden = !core.modes.is('chrome');
    if (!href) doneTimer = setTimeout(hideDone, DONE_MESSAGE_MS);
  };

  const render = () => {
    const progress = exploreProgress(explored.length, sceneIds.length);
    bar.style.width = `${progress.percent}%`;
    value.textContent = progress.text;
    box.title = progress.title;
    box.classList.toggle('complete', progress.complete);
  };
  render();
  core.events.on('sceneWillOpen', ({ scene }) => {
    const visit = visitScene(explored, scene.id, sceneIds.length);
    explored = visit.explored;
    storeText(key, JSON.stringify(explored));
    render();
    if (visit.completed) showDone();
  });
  return (visible) => {
    box.hidden = !visible;
    if (!visible) done.hidden = true;
    else if (doneShowing) done.hidden = false;
  };
}
