// The live floor-plan map: a small plan in the top-left corner (`.floor-minimap`) that follows the
// visitor between floors, with floor switching, enlarging and hiding (then a round "Show the map"
// button, `.floor-minimap-show`; the choice is remembered), and the large map (`.floor-map-modal`) as a
// dialog or, with the side layout, a panel beside the view, with one tab per floor. The view cone of
// every drawn plan turns with the visitor's view each frame.

import { ChevronLeft, ChevronRight, Map as MapIcon, Maximize2, Minus, X } from 'lucide';
import {
  cleanName,
  floorFollowingScene,
  floorIndexOfScene,
  floorTabLabel,
  mapLayoutOf,
  radarAngle,
  radarNeedsTurn,
  stepFloor,
  type MapFloor,
} from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { byId, createElement } from '../../core/dom.ts';
import { readStoredFlag, storeFlag } from '../../core/storage.ts';
import { lineIcon } from '../../shared/lineIcon.ts';
import { drawFloorPlan, radarTransform, type FloorPlanActions, type Radar } from './floorPlan.ts';

const COLLAPSED_KEY = 'vrTourMinimapCollapsed';

function iconButton(className: string, label: string, icon: string, tooltip = label): HTMLButtonElement {
  const button = createElement('button', className);
  button.type = 'button';
  button.setAttribute('aria-label', label);
  button.title = tooltip;
  button.innerHTML = icon;
  return button;
}

export function installLiveMap(core: PlayerCore, floors: readonly MapFloor[]): void {
  const { modes, view } = core;
  const layout = mapLayoutOf(core.config.project.viewer);
  const openScene = core.services.need('openScene');
  const showPreview = core.services.need('showScenePreview');
  const hidePreview = core.services.need('hideScenePreview');
  const layer = byId('xrOverlay') ?? byId('tour');
  const tour = byId('tour');
  const state = {
    floor: Math.max(0, floorIndexOfScene(floors, core.active.id)),
    largeFloor: 0,
    collapsed: readStoredFlag(COLLAPSED_KEY),
    shown: false,
    largeOpen: false,
  };
  const radars = new Map<HTMLElement, Radar>();

  // Corner map.
  const minimap = createElement('section', 'floor-minimap');
  minimap.setAttribute('aria-label', 'Floor plan');
  minimap.hidden = true;
  const head = createElement('div', 'floor-minimap-head');
  const name = createElement('span', 'floor-minimap-name');
  const previous = iconButton('floor-minimap-button previous', 'Previous floor', lineIcon(ChevronLeft));
  const next = iconButton('floor-minimap-button next', 'Next floor', lineIcon(ChevronRight));
  const enlarge = iconButton('floor-minimap-button enlarge', 'Enlarge the map', lineIcon(Maximize2), 'Enlarge');
  const hide = iconButton('floor-minimap-button hide', 'Hide the map', lineIcon(Minus), 'Hide');
  if (floors.length > 1) head.append(previous, name, next);
  else head.append(name);
  if (layout !== 'corner') head.append(enlarge);
  head.append(hide);
  const plan = createElement('div', 'floor-minimap-plan');
  if (layout !== 'corner') plan.classList.add('enlargeable');
  minimap.append(head, plan);
  const showButton = iconButton('floor-minimap-show', 'Show the map', lineIcon(MapIcon));
  showButton.hidden = true;

  // Large map.
  const modal = createElement('div', `floor-map-modal${layout === 'side' ? ' side' : ''}`);
  modal.hidden = true;
  const dialog = createElement('div', 'floor-map-dialog');
  dialog.setAttribute('role', 'dialog');
  dialog.setAttribute('aria-label', 'Floor plan');
  const largeHead = createElement('div', 'floor-map-head');
  const tabs = createElement('div', 'floor-map-tabs');
  tabs.setAttribute('role', 'tablist');
  const close = iconButton('floor-map-close', 'Close the map', lineIcon(X));
  largeHead.append(tabs, close);
  const largePlan = createElement('div', 'floor-map-plan');
  dialog.append(largeHead, largePlan);
  modal.append(dialog);
  layer?.append(minimap, showButton, modal);

  const actions: FloorPlanActions = {
    currentSceneId: () => core.active.id,
    goTo: (sceneId) => void openScene(sceneId),
    pinPressed: () => {
      if (state.largeOpen && layout !== 'side') closeLarge();
    },
    showPreview,
    hidePreview,
  };
  const turnRadar = (radar: Radar) => {
    const angle = radarAngle(radar.heading, view.yaw);
    if (!radarNeedsTurn(radar.lastAngle, angle)) return;
    radar.lastAngle = angle;
    radar.element.style.transform = radarTransform(angle);
  };
  const draw = (container: HTMLElement, index: number, large: boolean) => {
    radars.delete(container);
    const radar = drawFloorPlan(container, floors[index]!, large, actions);
    if (!radar) return;
    radars.set(container, radar);
    turnRadar(radar);
  };

  function renderMinimap(): void {
    name.textContent = cleanName(floors[state.floor]!.floorplan.name, 'Map');
    draw(plan, state.floor, false);
  }

  function renderLarge(): void {
    tabs.replaceChildren(
      ...floors.map((floor, index) => {
        const tab = createElement('button', `floor-map-tab${index === state.largeFloor ? ' active' : ''}`, floorTabLabel(floor.floorplan, index));
        tab.type = 'button';
        tab.setAttribute('role', 'tab');
        tab.setAttribute('aria-selected', index === state.largeFloor ? 'true' : 'false');
        tab.addEventListener('click', () => {
          state.largeFloor = index;
          renderLarge();
        });
        return tab;
      }),
    );
    draw(largePlan, state.largeFloor, true);
  }

  function openLarge(): void {
    if (layout === 'corner' || state.largeOpen) return;
    state.largeOpen = true;
    state.largeFloor = state.floor;
    tour?.classList.toggle('map-side-open', layout === 'side');
    tour?.classList.add('floor-map-open');
    renderLarge();
    modal.hidden = false;
    applyVisibility();
    close.focus();
  }

  function closeLarge(): void {
    if (!state.largeOpen) return;
    state.largeOpen = false;
    modal.hidden = true;
    hidePreview();
    tour?.classList.remove('map-side-open', 'floor-map-open');
    radars.delete(largePlan);
    largePlan.replaceChildren();
    applyVisibility();
  }

  /** The corner map or its button show only while the tour's interface does. */
  function applyVisibility(): void {
    state.shown = modes.is('chrome');
    minimap.hidden = !state.shown || state.collapsed || (state.largeOpen && layout === 'side');
    showButton.hidden = !state.shown || !state.collapsed;
    if (!state.shown) closeLarge();
  }

  function setCollapsed(collapsed: boolean): void {
    state.collapsed = collapsed;
    storeFlag(COLLAPSED_KEY, collapsed);
    hidePreview();
    applyVisibility();
  }

  previous.addEventListener('click', () => {
    state.floor = stepFloor(state.floor, floors.length, -1);
    renderMinimap();
  });
  next.addEventListener('click', () => {
    state.floor = stepFloor(state.floor, floors.length, 1);
    renderMinimap();
  });
  enlarge.addEventListener('click', openLarge);
  plan.addEventListener('click', openLarge);
  hide.addEventListener('click', () => setCollapsed(true));
  showButton.addEventListener('click', () => setCollapsed(false));
  close.addEventListener('click', closeLarge);
  modal.addEventListener('click', (event) => {
    if (event.target === modal) closeLarge();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || !state.largeOpen) return;
    event.preventDefault();
    closeLarge();
  });

  core.events.on('sceneWillOpen', ({ scene }) => {
    state.floor = floorFollowingScene(floors, state.floor, scene.id);
    renderMinimap();
    if (state.largeOpen) renderLarge();
  });
  core.frame.add('layout', () => {
    for (const radar of radars.values()) turnRadar(radar);
  });

  renderMinimap();
  modes.watch('chrome', applyVisibility);
}
