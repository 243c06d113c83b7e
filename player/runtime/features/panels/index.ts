// The information panel `#message`: a glass card in the middle of the tour with a hotspot's title, its
// formatted text and its media. One hotspot at a time; a new one replaces the content. It closes with
// its button, Escape, every scene change, a guided tour starting and VR starting. Opening moves the
// keyboard focus into the panel; closing gives it back to where it was. Owns the `panelOpen` mode and
// offers `showPanel` and `closePanel`.

import { richTextToHtml, type Hotspot } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { byId, createElement } from '../../core/dom.ts';
import { assetById, sourceForAsset } from '../../core/lookups.ts';
import { buildMediaBlock, type BuiltBlock } from './blocks.ts';
import { panelPlan, type PanelPlan } from './content.ts';
import { mediaAssetForHotspot } from '../../hotspots/style.ts';
import { panelShift } from './placement.ts';

const FULLSCREEN_CLASSES = ['document-fullscreen-open', 'model-fullscreen-open'];
const TITLE_ID = 'messageTitle';

const sourceOf = (assetId: string | undefined) => (assetId ? (sourceForAsset(assetById(assetId)) ?? '') : '');

function planFor(hotspot: Hotspot, core: PlayerCore): PanelPlan {
  const mediaAsset = mediaAssetForHotspot(hotspot, core.config.project.assets ?? []);
  return panelPlan(hotspot, sourceOf, mediaAsset?.name ?? '');
}

function topRow(title: string, close: () => void): HTMLElement {
  const row = createElement('div', 'message-top');
  const heading = createElement('strong', 'message-title', title);
  heading.id = TITLE_ID;
  const closeButton = createElement('button', 'message-close', 'Close');
  closeButton.type = 'button';
  closeButton.addEventListener('click', close);
  row.append(heading, closeButton);
  return row;
}

function body(plan: PanelPlan): HTMLElement {
  const element = createElement('div', 'message-body');
  // The description markup escapes every authored character and makes only its own few tags and
  // links whose addresses passed the web, mail and phone rule; nothing else can reach the page.
  if (plan.description !== null) element.innerHTML = richTextToHtml(plan.description);
  else element.textContent = plan.fallbackText;
  return element;
}

function linkPill(link: NonNullable<PanelPlan['link']>): HTMLAnchorElement {
  const anchor = createElement('a', 'message-link', link.label);
  anchor.href = link.href;
  anchor.target = '_blank';
  anchor.rel = 'noopener noreferrer';
  const arrow = createElement('span', 'message-link-arrow', '\u2197');
  arrow.setAttribute('aria-hidden', 'true');
  anchor.append(arrow);
  return anchor;
}

export function installPanels(core: PlayerCore): void {
  const { modes, services, events } = core;
  const pauseSceneSound = services.need('pauseSceneSound');
  let openHotspotId: string | null = null;
  let media: BuiltBlock | null = null;
  /** Where the keyboard focus was before the panel took it. */
  let focusBefore: HTMLElement | null = null;

  function stopMedia(message: HTMLElement): void {
    media?.stop();
    media = null;
    message.classList.remove(...FULLSCREEN_CLASSES);
  }

  /** Closes the panel with full clean-up. */
  function close(): void {
    const message = byId('message');
    if (!message || openHotspotId === null) return;
    openHotspotId = null;
    stopMedia(message);
    const hadFocus = message.contains(document.activeElement);
    message.classList.remove('visible');
    message.replaceChildren();
    modes.set('panelOpen', false);
    if (hadFocus && focusBefore?.isConnected) focusBefore.focus({ preventScroll: true });
    focusBefore = null;
  }

  function show(hotspot: Hotspot, anchor: DOMRectReadOnly | null = null): void {
    const message = byId('message');
    if (!message) return;
    // Shown already (opened on hover, then clicked): the keys go to the panel again.
    if (openHotspotId === hotspot.id) return takeFocus(message);
    if (openHotspotId === null) {
      const active = document.activeElement;
      focusBefore = active instanceof HTMLElement && active !== document.body ? active : null;
    }
    stopMedia(message);
    openHotspotId = hotspot.id;

    const plan = planFor(hotspot, core);
    const parts: HTMLElement[] = [topRow(plan.title, close)];
    if (plan.pictureSource) {
      const picture = createElement('img', 'message-picture');
      picture.src = plan.pictureSource;
      picture.alt = '';
      parts.push(picture);
    }
    parts.push(body(plan));
    if (plan.link) parts.push(linkPill(plan.link));
    media = plan.media
      ? buildMediaBlock(plan.media, {
          label: plan.title,
          setPanelFullscreen: (kind, on) => message.classList.toggle(`${kind}-fullscreen-open`, on),
        })
      : null;
    if (media) parts.push(media.element);

    message.className = plan.sizeClass;
    message.setAttribute('role', 'dialog');
    message.setAttribute('aria-labelledby', TITLE_ID);
    message.tabIndex = -1;
    message.replaceChildren(...parts);
    message.scrollTop = 0;
    // The panel's own player takes over from the hotspot's scene sound.
    pauseSceneSound(hotspot.id);
    message.classList.add('visible');
    placeBeside(message, anchor);
    modes.set('panelOpen', true);
    media?.start();
    takeFocus(message);
  }

  /** Moves the centred panel off the marker that opened it where there is room. */
  function placeBeside(message: HTMLElement, anchor: DOMRectReadOnly | null): void {
    const tour = message.offsetParent as HTMLElement | null;
    const shift = { x: 0, y: 0 };
    if (anchor && tour) {
      const origin = tour.getBoundingClientRect();
      const { offsetWidth: width, offsetHeight: height } = message;
      const header = byId('header');
      const headerBottom = header && !header.hidden ? Math.max(0, header.getBoundingClientRect().bottom - origin.top - 24) : 0;
      Object.assign(
        shift,
        panelShift(
          { left: message.offsetLeft - width / 2, top: message.offsetTop - height / 2, width, height },
          { left: anchor.left - origin.left, top: anchor.top - origin.top, width: anchor.width, height: anchor.height },
          // Below the header, whose buttons lie above the panel.
          { left: 0, top: headerBottom, width: tour.clientWidth, height: tour.clientHeight - headerBottom },
        ),
      );
    }
    message.style.setProperty('--panel-shift-x', `${shift.x}px`);
    message.style.setProperty('--panel-shift-y', `${shift.y}px`);
  }

  function takeFocus(message: HTMLElement): void {
    if (!message.contains(document.activeElement)) message.focus({ preventScroll: true });
  }

  services.provide('showPanel', show);
  services.provide('closePanel', close);
  events.on('sceneWillOpen', close);
  for (const mode of ['guidedTour', 'vr'] as const) {
    modes.watch(mode, (active) => {
      if (active) close();
    });
  }
  window.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || !modes.is('panelOpen')) return;
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    close();
  });
}
