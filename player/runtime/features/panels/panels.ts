// Information panels — seam. Opens a plain glass panel with the hotspot's title and text (and its safe
// link) until the full panel with media, galleries, documents and models lands.

import { safeLinkUrl, type Hotspot } from '../../../../document/index.ts';
import { byId, createElement } from '../../core/dom.ts';

let openHotspotId: string | null = null;

export function isMessagePanelOpen(): boolean {
  return openHotspotId !== null;
}

function panelTitle(hotspot: Hotspot): string {
  const record = hotspot as Hotspot & { title?: string; text?: string };
  return (record.title || record.text || hotspot.label || '').trim() || 'Details';
}

function panelText(hotspot: Hotspot): string {
  const record = hotspot as Hotspot & { description?: string; caption?: string; subtitle?: string };
  return (record.description || record.caption || record.subtitle || '').trim();
}

export function showPanel(hotspot: Hotspot): void {
  const message = byId('message');
  if (!message) return;
  if (openHotspotId === hotspot.id && message.classList.contains('visible')) return;
  openHotspotId = hotspot.id;
  message.replaceChildren();
  const card = createElement('div', 'message-card');
  const close = createElement('button', 'message-close', '×');
  close.type = 'button';
  close.title = 'Close';
  close.setAttribute('aria-label', 'Close');
  close.addEventListener('click', () => closeMessagePanel());
  card.append(close, createElement('h2', 'message-title', panelTitle(hotspot)));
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
  message.append(card);
  message.classList.add('visible');
}

/** Closes the panel with full clean-up (Escape, scene changes, guided tour start). */
export function closeMessagePanel(): void {
  openHotspotId = null;
  const message = byId('message');
  if (!message) return;
  message.classList.remove('visible');
  message.replaceChildren();
}
