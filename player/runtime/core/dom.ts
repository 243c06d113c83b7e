// Element lookup for the player document's skeleton, plus tiny DOM helpers.

export function byId<T extends HTMLElement = HTMLElement>(id: string): T | null {
  return document.getElementById(id) as T | null;
}

/** A required skeleton element; a missing one is a broken document and stops the start-up. */
export function requireId<T extends HTMLElement = HTMLElement>(id: string): T {
  const element = byId<T>(id);
  if (!element) throw new Error(`The tour page is missing its #${id} element.`);
  return element;
}

export function setHidden(element: HTMLElement | null | undefined, hidden: boolean): void {
  if (element) element.hidden = hidden;
}

export function isShown(element: HTMLElement | null | undefined): boolean {
  return Boolean(element && !element.hidden);
}

/** Sets a button's title and accessible label together. */
export function setButtonLabel(button: HTMLElement | null | undefined, text: string): void {
  if (!button) return;
  button.title = text;
  button.setAttribute('aria-label', text);
}

export function createElement<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className?: string,
  text?: string,
): HTMLElementTagNameMap[K] {
  const element = document.createElement(tag);
  if (className) element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

export function nextFrame(callback: () => void): void {
  requestAnimationFrame(() => callback());
}

/** A picture loaded for drawing into a canvas (cross-origin clean), or null when it has no source or fails. */
export function loadImage(source: string): Promise<HTMLImageElement | null> {
  if (!source) return Promise.resolve(null);
  return new Promise((resolve) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.onload = () => resolve(image);
    image.onerror = () => resolve(null);
    image.src = source;
  });
}
