// The scene-link preview card: the target scene's picture and name above (or below) the marker.

import type { TourScene } from '../../../document/index.ts';
import { byId, createElement } from '../core/dom.ts';
import { getSceneThumbnailSource } from '../core/lookups.ts';
import { clamp } from '../core/math.ts';

/** The labels a marker may show above itself, which the card must leave in view. */
const MARKER_LABELS = '.viewer-hotspot-label, .viewer-hotspot-arrow-label, .viewer-hotspot-pointer-label';

export interface LinkPreviewCard {
  show(scene: TourScene, anchor: HTMLElement): void;
  hide(): void;
}

export function createLinkPreviewCard(): LinkPreviewCard {
  let card: HTMLElement | null = null;
  return {
    show(scene, anchor) {
      if (!card) {
        card = createElement('div', 'hotspot-preview');
        card.setAttribute('aria-hidden', 'true');
        card.append(createElement('img'), createElement('span'));
        byId('tour')?.append(card);
      }
      const image = card.querySelector('img')!;
      const name = card.querySelector('span')!;
      const source = getSceneThumbnailSource(scene);
      image.hidden = !source;
      if (source && image.getAttribute('src') !== source) image.setAttribute('src', source);
      name.textContent = scene.name || '';
      const rect = anchor.getBoundingClientRect();
      const label = anchor.querySelector<HTMLElement>(MARKER_LABELS);
      const labelVisible = label && getComputedStyle(label).opacity !== '0' && getComputedStyle(label).display !== 'none';
      const top = Math.min(rect.top, labelVisible ? label.getBoundingClientRect().top : rect.top);
      const below = top < 170;
      card.classList.toggle('below', below);
      card.style.top = `${below ? rect.bottom + 12 : top - 10}px`;
      card.style.left = `${clamp(rect.left + rect.width / 2, 110, window.innerWidth - 110)}px`;
      card.classList.add('visible');
    },
    hide() {
      card?.classList.remove('visible');
    },
  };
}
