// The contact rail (`nav.contact-rail`): the tour's business buttons on one side — Home, call,
// WhatsApp, e-mail, location, website, a photo gallery and a brochure. Shown only while the tour's
// interface is (not over the welcome page, during a guided tour or in VR); each showing slides the
// items in from their side one after another.

import { BookOpen, Globe, House, Image, Mail, MapPin, MessageCircle, Phone } from 'lucide';
import { contactBarEntries, mapFloors, sceneById as documentSceneById, type ContactBarEntryKind } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { byId, createElement, nextFrame } from '../../core/dom.ts';
import { assetById } from '../../core/lookups.ts';
import { lineIcon } from '../../shared/lineIcon.ts';
import { brochureHotspot, galleryHotspot } from './panelHotspots.ts';

const ICONS: Record<ContactBarEntryKind, string> = {
  home: lineIcon(House),
  phone: lineIcon(Phone),
  whatsapp: lineIcon(MessageCircle),
  email: lineIcon(Mail),
  location: lineIcon(MapPin),
  website: lineIcon(Globe),
  gallery: lineIcon(Image),
  brochure: lineIcon(BookOpen),
};

export function installContactRail(core: PlayerCore): void {
  const { config, modes, view } = core;
  const project = config.project;
  const contact = project.viewer?.contact;
  if (!contact?.enabled) return;
  const entries = contactBarEntries(contact, project);
  if (entries.length === 0) return;
  const openScene = core.services.need('openScene');
  const showPanel = core.services.need('showPanel');

  const side = contact.side === 'left' ? 'left' : 'right';
  const rail = createElement('nav', `contact-rail ${side}`);
  rail.id = 'contactRail';
  rail.setAttribute('aria-label', 'Contact');
  rail.hidden = true;
  // Out of the way of the floor-plan map in the top-left corner.
  const hasLiveMap = mapFloors(project).length > 0;
  if (side === 'left' && hasLiveMap) rail.classList.add('below-map');

  const startSceneId = () => (documentSceneById(project, project.settings?.startSceneId) ?? project.scenes?.[0])?.id;
  const actions: Partial<Record<ContactBarEntryKind, (assetIds: string[]) => void>> = {
    home: () => {
      const id = startSceneId();
      if (!id) return;
      if (id === core.active.id) core.showToast('You are at the start');
      else void openScene(id);
    },
    gallery: (ids) => showPanel(galleryHotspot(ids, view.yaw)),
    brochure: ([id]) => {
      const asset = assetById(id);
      if (asset) showPanel(brochureHotspot(asset, view.yaw));
    },
  };

  entries.forEach((entry, index) => {
    const item = entry.href ? createElement('a') : createElement('button');
    item.className = `contact-rail-item ${entry.kind}`;
    item.setAttribute('aria-label', entry.label);
    item.style.setProperty('--item-index', String(index));
    item.innerHTML = ICONS[entry.kind];
    item.append(createElement('span', 'contact-rail-label', entry.label));
    if (item instanceof HTMLAnchorElement) {
      item.href = entry.href!;
      if (/^https?:/i.test(entry.href!)) {
        item.target = '_blank';
        item.rel = 'noopener noreferrer';
      }
    } else {
      item.type = 'button';
      const act = actions[entry.kind];
      item.addEventListener('click', () => act?.(entry.assetIds ?? []));
    }
    rail.append(item);
  });
  (byId('xrOverlay') ?? byId('tour'))?.append(rail);

  const applyVisibility = () => {
    const visible = modes.is('chrome') && !modes.is('guidedTour') && !modes.is('vr');
    if (rail.hidden === !visible) return;
    rail.hidden = !visible;
    rail.classList.remove('entered');
    if (visible) nextFrame(() => rail.classList.add('entered'));
  };
  for (const mode of ['chrome', 'guidedTour', 'vr'] as const) modes.watch(mode, applyVisibility);
}
