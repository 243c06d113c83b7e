// The scene menu at the bottom of the screen: area tabs, a scrolling row of scene thumbnails, the
// count of the active scene and the open/closed state (the `sceneMenuOpen` mode).

import { getProjectAreas, getSceneAreaId, type TourArea, type TourDocument, type TourScene } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { byId, createElement, nextFrame } from '../../core/dom.ts';
import { thumbnailsBySceneId } from '../../core/embedded.ts';
import { uiIcons } from '../../core/uiIcons.ts';
import { sceneInitials } from '../../shared/sceneInitials.ts';

export interface SceneMenuGroup {
  area: TourArea;
  scenes: TourScene[];
}

/** One group per area with its scenes in project order; empty groups are dropped. */
export function sceneMenuGroups(project: Pick<TourDocument, 'areas' | 'scenes'>): SceneMenuGroup[] {
  const scenes = project.scenes ?? [];
  return getProjectAreas(project)
    .map((area) => ({ area, scenes: scenes.filter((scene) => getSceneAreaId(project, scene) === area.id) }))
    .filter((group) => group.scenes.length > 0);
}

export { sceneInitials };

function scrollArrows(row: HTMLElement, prev: HTMLElement, next: HTMLElement): void {
  prev.hidden = row.scrollLeft <= 2;
  next.hidden = row.scrollLeft + row.clientWidth >= row.scrollWidth - 2;
}

export function installSceneMenu(core: PlayerCore): void {
  const { config, modes, active } = core;
  const project = config.project;
  if (!config.settings.sceneMenu || (project.scenes ?? []).length < 2) return;
  const openScene = core.services.need('openScene');
  const menu = { open: false, areaId: '', order: [] as string[], followedSceneId: '' };
  let updateArrows: () => void = () => {};
  let rowObserver: ResizeObserver | null = null;

  /** Shown while the tour's own interface is on screen and no guided tour runs. */
  const applyVisibility = () => {
    const nav = byId('sceneMenu');
    if (nav) nav.hidden = !(modes.is('chrome') && !modes.is('guidedTour'));
  };

  function render(): void {
    const list = byId('sceneMenuList');
    if (!list) return;
    list.replaceChildren();
    const groups = sceneMenuGroups(project);
    menu.order = groups.flatMap((group) => group.scenes.map((scene) => scene.id));
    if (!groups.some((group) => group.area.id === menu.areaId)) {
      const activeArea = active.scene ? getSceneAreaId(project, active.scene) : '';
      menu.areaId = groups.some((group) => group.area.id === activeArea) ? activeArea : (groups[0]?.area.id ?? '');
    }
    if (groups.length > 1) {
      const tabs = createElement('div', 'scene-menu-tabs');
      tabs.setAttribute('role', 'tablist');
      for (const group of groups) {
        const tab = createElement('button', 'scene-menu-tab');
        tab.type = 'button';
        tab.setAttribute('role', 'tab');
        const selected = group.area.id === menu.areaId;
        tab.classList.toggle('active', selected);
        tab.setAttribute('aria-selected', selected ? 'true' : 'false');
        tab.append(createElement('span', undefined, group.area.name || 'Area'), createElement('span', 'scene-menu-tab-count', String(group.scenes.length)));
        tab.addEventListener('click', () => {
          if (menu.areaId === group.area.id) return;
          menu.areaId = group.area.id;
          render();
          highlight(true);
        });
        tabs.append(tab);
      }
      list.append(tabs);
    }
    const scroller = createElement('div', 'scene-menu-scroller');
    const row = createElement('div', 'scene-menu-row');
    const shown = groups.find((group) => group.area.id === menu.areaId);
    for (const scene of shown?.scenes ?? []) {
      const item = createElement('button', 'scene-menu-item');
      item.type = 'button';
      item.dataset.sceneId = scene.id;
      item.title = scene.name ?? '';
      const thumb = createElement('span', 'scene-menu-thumb');
      const source = thumbnailsBySceneId()[scene.id];
      if (source) {
        const image = createElement('img');
        image.loading = 'lazy';
        image.alt = '';
        image.src = source;
        thumb.append(image);
      } else {
        thumb.textContent = sceneInitials(scene.name);
      }
      item.append(thumb, createElement('span', 'scene-menu-name', scene.name || 'Untitled scene'));
      item.addEventListener('click', () => {
        if (scene.id !== active.id) void openScene(scene.id);
        if (window.innerWidth < 721) setOpen(false);
      });
      row.append(item);
    }
    const prev = createElement('button', 'scene-menu-scroll-btn prev');
    const next = createElement('button', 'scene-menu-scroll-btn next');
    for (const [button, label, icon, direction] of [
      [prev, 'Earlier scenes', uiIcons.chevronLeft, -1],
      [next, 'More scenes', uiIcons.chevronRight, 1],
    ] as const) {
      button.type = 'button';
      button.title = label;
      button.setAttribute('aria-label', label);
      button.innerHTML = icon;
      button.hidden = true;
      button.addEventListener('click', () => row.scrollBy({ left: direction * row.clientWidth * 0.8, behavior: 'smooth' }));
    }
    scroller.append(prev, row, next);
    list.append(scroller);
    updateArrows = () => scrollArrows(row, prev, next);
    row.addEventListener('scroll', updateArrows, { passive: true });
    rowObserver?.disconnect();
    rowObserver = typeof ResizeObserver === 'function' ? new ResizeObserver(() => updateArrows()) : null;
    rowObserver?.observe(row);
    nextFrame(updateArrows);
  }

  /** Follows the active scene: switches to its area when it changed, marks it and updates the count. */
  function highlight(force = false): void {
    const activeId = active.id;
    if (activeId !== menu.followedSceneId || force) {
      const changed = activeId !== menu.followedSceneId;
      menu.followedSceneId = activeId;
      const areaId = active.scene ? getSceneAreaId(project, active.scene) : menu.areaId;
      if (changed && areaId !== menu.areaId) {
        menu.areaId = areaId;
        render();
      }
    }
    const list = byId('sceneMenuList');
    for (const item of list?.querySelectorAll<HTMLElement>('.scene-menu-item') ?? []) {
      const current = item.dataset.sceneId === activeId;
      item.classList.toggle('active', current);
      if (current) {
        item.setAttribute('aria-current', 'true');
        if (menu.open) item.scrollIntoView({ block: 'nearest', inline: 'center', behavior: 'smooth' });
      } else {
        item.removeAttribute('aria-current');
      }
    }
    const count = byId('sceneMenuCount');
    const position = menu.order.indexOf(activeId);
    if (count) count.textContent = position < 0 ? '' : `${position + 1} / ${menu.order.length}`;
  }

  function setOpen(open: boolean): void {
    menu.open = open;
    modes.set('sceneMenuOpen', open);
    const list = byId('sceneMenuList');
    if (list) list.hidden = !open;
    byId('sceneMenuToggle')?.setAttribute('aria-expanded', open ? 'true' : 'false');
    if (open) {
      nextFrame(() => {
        highlight();
        updateArrows();
      });
    }
  }

  render();
  byId('sceneMenuToggle')?.addEventListener('click', () => setOpen(!menu.open));
  window.addEventListener('resize', () => {
    if (menu.open) updateArrows();
  });
  setOpen(window.innerWidth >= 721);
  modes.watch('chrome', applyVisibility);
  modes.watch('guidedTour', applyVisibility);
  // An open panel sits in the middle of the screen; the open list would cover its lower part.
  modes.watch('panelOpen', (panelOpen) => {
    if (panelOpen && menu.open) setOpen(false);
  });
  core.events.on('sceneWillOpen', () => highlight());
}
