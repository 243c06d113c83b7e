// The picture gallery of an image panel: one picture at a time, previous and next buttons that wrap
// around, a counter, the caption, swipes and the arrow keys.

import { createElement, setButtonLabel } from '../../core/dom.ts';
import type { GalleryItem } from './content.ts';

/** A swipe must travel further than this to change the picture. */
export const SWIPE_THRESHOLD_PX = 40;

/** Any step from any index lands on a picture: n wraps into 0…count − 1. */
export function wrapGalleryIndex(n: number, count: number): number {
  if (count <= 0) return 0;
  return ((Math.trunc(n) % count) + count) % count;
}

/** The step a horizontal swipe makes: a leftward one shows the next picture, a rightward one the previous. */
export function swipeStep(distanceX: number): -1 | 0 | 1 {
  if (distanceX < -SWIPE_THRESHOLD_PX) return 1;
  if (distanceX > SWIPE_THRESHOLD_PX) return -1;
  return 0;
}

export function galleryCounterText(index: number, count: number): string {
  return `${index + 1} / ${count}`;
}

function navButton(direction: 'prev' | 'next', label: string, glyph: string): HTMLButtonElement {
  const button = createElement('button', `message-gallery-nav ${direction}`, glyph);
  button.type = 'button';
  setButtonLabel(button, label);
  return button;
}

/** Fills a container with the gallery of the given pictures (at least two). */
export function setUpMessageGallery(container: HTMLElement, items: readonly GalleryItem[]): void {
  const image = createElement('img', 'message-gallery-image');
  image.alt = '';
  image.draggable = false;
  const prev = navButton('prev', 'Previous picture', '\u2039');
  const next = navButton('next', 'Next picture', '\u203a');
  const counter = createElement('span', 'message-gallery-count');
  counter.setAttribute('aria-live', 'polite');
  const caption = createElement('span', 'message-gallery-caption');
  container.classList.add('message-gallery');
  container.replaceChildren(image, prev, next, counter, caption);

  let index = 0;
  const show = (n: number) => {
    index = wrapGalleryIndex(n, items.length);
    const item = items[index]!;
    image.src = item.source;
    counter.textContent = galleryCounterText(index, items.length);
    caption.textContent = item.caption;
    caption.hidden = item.caption === '';
  };
  prev.addEventListener('click', () => show(index - 1));
  next.addEventListener('click', () => show(index + 1));

  let pressX: number | null = null;
  container.addEventListener('pointerdown', (event) => {
    pressX = event.clientX;
  });
  container.addEventListener('pointerup', (event) => {
    if (pressX === null) return;
    const step = swipeStep(event.clientX - pressX);
    pressX = null;
    if (step) show(index + step);
  });
  container.addEventListener('pointercancel', () => {
    pressX = null;
  });
  // The arrow keys page through the pictures while the gallery has focus, instead of turning the view.
  container.addEventListener('keydown', (event) => {
    const step = event.key === 'ArrowLeft' ? -1 : event.key === 'ArrowRight' ? 1 : 0;
    if (!step || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    show(index + step);
  });
  show(0);
}
