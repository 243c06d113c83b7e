// Information panels. Opens a plain glass panel with the hotspot's title and text (and its safe link);
// closes with its button, Escape and every scene change. Owns the `panelOpen` mode and offers
// `showPanel`.

import { safeLinkUrl, type Hotspot } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { byId, createElement } from '../../core/dom.ts';

function panelTitle(hotspot: Hotspot): string {
  const record = hotspot as Hotspot & { title?: string; text?: string };
  return (record.title || record.text || hotspot.label || '').trim() || 'Details';
}

function panelText(hotspot: Hotspot): string {
  const record = hotspot as Hotspot & { description?: string; caption?: string; subtitle?: string };
  return (record.description || record.caption || record.subtitle || '').trim();
}

function panelCard(hotspot: Hotspot, close: () => void): HTMLElement {
  const card = createElement('div', 'message-card');
  const closeButton = createElement('button', 'message-close', '×');
  closeButton.type = 'button';
  closeButton.title = 'Close';
  closeButton.setAttribute('aria-label', 'Close');
  closeButton.addEventListener('click', close);
  card.append(closeButton, createElement('h2', 'message-title', panelTitle(hotspot)));
  for (const paragraph of panelText(hotspot).split(/\n\s*\n/)) {
    if (paragraph.trim()) card.append(createElement('p', 'message-body', paragraph.trim()));
  }
  const record = hotspot as Hotspot & { linkUrl?: string; linkLabel?: string };
  const link = safeLinkUrl(record.linkUrl ?? '');
  if (link) {
    const anchor = createElement('a', 'message-link', (record.linkLabel || '').trim() || 'Open link');
    anchor.href = link;
    anchor.target = '_blank';
    anchor.rel = 'noopener noreferrer';
    card.append(anchor);
  }
  return card;
}

export function installPanels(core: PlayerCore): void {
  const { modes } = core;
  let openHotspotId: string | null = null;

  /** Closes the panel with full clean-up. */
  function close(): void {
    openHotspotId = null;
    modes.set('panelOpen', false);
    const message = byId('message');
    if (!message) return;
    message.classList.remove('visible');
    message.replaceChildren();
  }

  function show(hotspot: Hotspot): void {
    const message = byId('message');
    if (!message) return;
    if (openHotspotId === hotspot.id && message.classList.contains('visible')) return;
    openHotspotId = hotspot.id;
    modes.set('panelOpen', true);
    message.replaceChildren(panelCard(hotspot, close));
    message.classList.add('visible');
  }

  core.services.provide('showPanel', show);
  core.events.on('sceneWillOpen', close);
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && !event.defaultPrevented && !event.altKey && !event.ctrlKey && !event.metaKey) close();
  });
}
