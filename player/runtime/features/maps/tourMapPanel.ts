// The tour map panel under the header's map button: one block per area with its scenes as small
// picture chips, in the order their navigation links chain them, the visitor's scene ringed. Built
// only while open (it holds one picture per scene).

import { ChevronRight, GraduationCap } from 'lucide';
import { getProjectAreas, getSceneAreaId, orderScenesByNavigation, sceneHasQuiz, type TourDocument } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { byId, createElement } from '../../core/dom.ts';
import { getSceneThumbnailSource } from '../../core/lookups.ts';
import { lineIcon } from '../../shared/lineIcon.ts';
import { sceneInitials } from '../../shared/sceneInitials.ts';

const CONNECTOR_ICON = lineIcon(ChevronRight);
const QUIZ_ICON = lineIcon(GraduationCap);

function areaBlocks(project: TourDocument, activeId: string, openScene: (id: string) => void): HTMLElement[] {
  const scenes = project.scenes ?? [];
  return getProjectAreas(project).map((area) => {
    const block = createElement('div', 'map-area');
    block.append(createElement('div', 'map-area-label', area.name || 'Area'));
    const row = createElement('div', 'map-area-row');
    const ordered = orderScenesByNavigation(scenes.filter((scene) => getSceneAreaId(project, scene) === area.id));
    if (ordered.length === 0) {
      const empty = createElement('span', 'map-area-empty');
      empty.title = 'No scenes in this area';
      row.append(empty);
    }
    ordered.forEach(({ scene, linkedFromPrevious }, index) => {
      if (index > 0) {
        const connector = createElement('span', `map-connector${linkedFromPrevious ? ' linked' : ''}`);
        connector.title = linkedFromPrevious ? 'Connected by a navigation hotspot' : 'Not directly linked';
        connector.innerHTML = CONNECTOR_ICON;
        row.append(connector);
      }
      const chip = createElement('button', `map-chip${scene.id === activeId ? ' active' : ''}`);
      chip.type = 'button';
      chip.title = scene.name ?? '';
      chip.dataset.sceneId = scene.id;
      const initials = () => createElement('span', 'map-chip-initials', sceneInitials(scene.name));
      const source = getSceneThumbnailSource(scene);
      if (source) {
        const image = createElement('img');
        image.alt = '';
        image.loading = 'lazy';
        // A picture that cannot be shown leaves the initials instead of a broken-image sign.
        image.addEventListener('error', () => image.replaceWith(initials()), { once: true });
        image.src = source;
        chip.append(image);
      } else {
        chip.append(initials());
      }
      if (sceneHasQuiz(scene)) {
        const badge = createElement('span', 'map-chip-quiz');
        badge.title = 'Has a training quiz';
        badge.innerHTML = QUIZ_ICON;
        chip.append(badge);
      }
      chip.addEventListener('click', () => openScene(scene.id));
      row.append(chip);
    });
    block.append(row);
    return block;
  });
}

export function installTourMapPanel(core: PlayerCore): void {
  const project = core.config.project;
  const toggle = byId('mapToggle');
  const panel = byId('mapPanel');
  const widget = toggle?.parentElement;
  if (!toggle || !panel || !widget) return;
  // The button shows unless the author turned it off, and only for a tour with something to map.
  widget.hidden = project.viewer?.buttons?.map === false || (project.scenes ?? []).length === 0;
  if (!widget.hidden) wirePanel(core, toggle, panel, widget);
}

function wirePanel(core: PlayerCore, toggle: HTMLElement, panel: HTMLElement, widget: HTMLElement): void {
  const { config, modes } = core;
  const project = config.project;
  const openScene = core.services.need('openScene');
  toggle.setAttribute('aria-expanded', 'false');
  toggle.setAttribute('aria-controls', 'mapPanel');

  const render = () =>
    panel.replaceChildren(
      ...areaBlocks(project, core.active.id, (id) => {
        setOpen(false);
        if (id !== core.active.id) void openScene(id);
      }),
    );
  function setOpen(open: boolean): void {
    if (open) render();
    else panel.replaceChildren();
    panel.hidden = !open;
    toggle.classList.toggle('active', open);
    toggle.setAttribute('aria-expanded', open ? 'true' : 'false');
  }

  toggle.addEventListener('click', () => setOpen(panel.hidden));
  document.addEventListener('pointerdown', (event) => {
    if (!panel.hidden && !(event.target instanceof Node && widget.contains(event.target))) setOpen(false);
  });
  core.events.on('sceneWillOpen', () => {
    if (!panel.hidden) render();
  });
  const closeWhen = (active: boolean) => {
    if (active && !panel.hidden) setOpen(false);
  };
  modes.watch('guidedTour', closeWhen);
  modes.watch('chrome', (shown) => closeWhen(!shown));
}
