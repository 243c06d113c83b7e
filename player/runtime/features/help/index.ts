// The help overlay behind `#helpButton`: a dialog listing the ways to explore this tour. "Got it", a
// click beside the card or Escape closes it, and the focus goes back to the button.

import { Footprints, Glasses, Map, MapPin, Move, Phone, ZoomIn } from 'lucide';
import type { PlayerCore } from '../../core/index.ts';
import { byId, createElement, isShown, nextFrame } from '../../core/dom.ts';
import { lineIcon } from '../../shared/lineIcon.ts';
import { helpItems, type HelpIcon } from './items.ts';

const ITEM_STAGGER_MS = 45;
const FADE_MS = 220;

const ICONS: Record<HelpIcon, string> = {
  look: lineIcon(Move),
  zoom: lineIcon(ZoomIn),
  hotspot: lineIcon(MapPin),
  move: lineIcon(Footprints),
  map: lineIcon(Map),
  vr: lineIcon(Glasses),
  contact: lineIcon(Phone),
};

export function installHelp(core: PlayerCore): void {
  const { config, modes } = core;
  const project = config.project;
  const button = byId('helpButton');
  if (!button) return;
  const buttons = project.viewer?.buttons;
  button.hidden = buttons?.help === false;
  let dialog: HTMLElement | null = null;

  function build(): HTMLElement {
    const contact = byId('contactRail');
    const items = helpItems({
      touch: config.coarsePointer,
      sceneCount: project.scenes?.length ?? 0,
      sceneMenu: config.settings.sceneMenu,
      mapShown: buttons?.map !== false && (project.floorplans?.length ?? 0) > 0 && isShown(byId('mapToggle')?.parentElement),
      vrButton: buttons?.vr !== false,
      contactSide: contact ? (contact.classList.contains('left') ? 'left' : 'right') : null,
    });
    const overlay = createElement('div', 'help-overlay');
    overlay.setAttribute('role', 'dialog');
    overlay.setAttribute('aria-modal', 'true');
    overlay.setAttribute('aria-label', 'How to explore this tour');
    const card = createElement('div', 'help-card');
    const list = createElement('ul', 'help-list');
    items.forEach((item, index) => {
      const entry = createElement('li', 'help-item');
      entry.style.setProperty('--help-delay', `${index * ITEM_STAGGER_MS}ms`);
      const icon = createElement('span', 'help-icon');
      icon.innerHTML = ICONS[item.icon];
      const text = createElement('div', 'help-text');
      text.append(createElement('strong', undefined, item.title), createElement('span', undefined, item.text));
      entry.append(icon, text);
      list.append(entry);
    });
    const done = createElement('button', 'help-done', 'Got it');
    done.type = 'button';
    done.addEventListener('click', close);
    card.append(createElement('p', 'help-kicker', (project.name ?? '').trim() || 'Virtual tour'), createElement('h2', 'help-title', 'How to explore'), list, done);
    overlay.append(card);
    overlay.addEventListener('click', (event) => {
      if (event.target === overlay) close();
    });
    overlay.addEventListener('keydown', (event) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      close();
    });
    return overlay;
  }

  function open(): void {
    if (dialog) return;
    const overlay = build();
    dialog = overlay;
    byId('tour')?.append(overlay);
    modes.set('help', true);
    button!.setAttribute('aria-expanded', 'true');
    nextFrame(() => overlay.classList.add('visible'));
    overlay.querySelector<HTMLButtonElement>('.help-done')?.focus();
  }

  function close(): void {
    const overlay = dialog;
    if (!overlay) return;
    dialog = null;
    overlay.classList.remove('visible');
    overlay.classList.add('closing');
    setTimeout(() => overlay.remove(), FADE_MS);
    modes.set('help', false);
    button!.setAttribute('aria-expanded', 'false');
    button!.focus();
  }

  button.addEventListener('click', () => (dialog ? close() : open()));
}
