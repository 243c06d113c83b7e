// Drawing one floor of the live map into a container: the plan picture, the compass, a pin per scene
// (the visitor's own marked `current`) and the view cone ("radar") at the visitor's pin. Used for the
// corner map and for the large map alike.

import { cleanName, compassTurn, floorplanPinNumber, pinFraction, pinStyleOf, type MapFloor } from '../../../../document/index.ts';
import { createElement } from '../../core/dom.ts';
import { getSceneThumbnailSource, sceneById } from '../../core/lookups.ts';
import { hexColourOr } from '../../shared/cssValues.ts';

/** A drawn view cone, turned every frame by the pin's heading plus the view's yaw. */
export interface Radar {
  element: HTMLElement;
  heading: unknown;
  lastAngle: number | null;
}

export interface FloorPlanActions {
  /** The scene the visitor is in. */
  currentSceneId(): string;
  /** A pin other than the visitor's own was pressed. */
  goTo(sceneId: string): void;
  /** Any pin was pressed (the large map may close). */
  pinPressed(): void;
  showPreview(sceneId: string, anchor: HTMLElement): void;
  hidePreview(): void;
}

/** The cone's transform: centred on its pin and turned by the angle (one decimal). */
export function radarTransform(angle: number): string {
  return `translate(-50%, -50%) rotate(${angle.toFixed(1)}deg)`;
}

let gradientCount = 0;

/** A wedge of about 30° either side of straight up, fading outwards from the pin, in the accent colour. */
function radarElement(): HTMLElement {
  const id = `floorPlanRadarFill${(gradientCount += 1)}`;
  const radar = createElement('div', 'floor-plan-radar');
  radar.setAttribute('aria-hidden', 'true');
  radar.innerHTML =
    `<svg viewBox="-50 -50 100 100"><defs><radialGradient id="${id}" cx="0" cy="0" r="52" gradientUnits="userSpaceOnUse">` +
    `<stop offset="0" style="stop-color: var(--tour-accent); stop-opacity: .75"/><stop offset="1" style="stop-color: var(--tour-accent); stop-opacity: .05"/>` +
    `</radialGradient></defs><path d="M 0 0 L -26 -45 A 52 52 0 0 1 26 -45 Z" fill="url(#${id})"/></svg>`;
  return radar;
}

/** A compass rose turned so that its N points to north on the plan. */
function compassElement(turn: number): HTMLElement {
  const compass = createElement('div', 'floor-plan-compass');
  compass.setAttribute('aria-hidden', 'true');
  compass.innerHTML =
    `<svg viewBox="-50 -50 100 100" style="transform: rotate(${turn}deg)">` +
    `<circle r="46" fill="rgba(255,255,255,.9)" stroke="#1f2937" stroke-width="2"/>` +
    `<path d="M 0 -40 L 4.5 0 L -4.5 0 Z" fill="#dc2626"/><path d="M 0 40 L 4.5 0 L -4.5 0 Z" fill="#1f2937"/>` +
    `<text y="-24" text-anchor="middle" dominant-baseline="central" font-size="17" font-weight="900" fill="#1f2937" stroke="#ffffff" stroke-width="4" paint-order="stroke">N</text></svg>`;
  return compass;
}

/** Draws the floor into the container; returns the radar placed at the visitor's pin, if any. */
export function drawFloorPlan(container: HTMLElement, floor: MapFloor, large: boolean, actions: FloorPlanActions): Radar | null {
  const { floorplan } = floor;
  const style = pinStyleOf(floorplan);
  container.replaceChildren();
  const canvas = createElement('div', `floor-plan-canvas pins-${style}`);
  const pinColour = hexColourOr(floorplan.pinColor, '');
  if (pinColour) canvas.style.setProperty('--pin-color', pinColour);
  const picture = createElement('img', 'floor-plan-image');
  picture.alt = cleanName(floorplan.name, 'Map');
  picture.draggable = false;
  picture.src = floor.source;
  canvas.append(picture);
  const turn = compassTurn(floorplan);
  if (turn !== null) canvas.append(compassElement(turn));

  const currentId = actions.currentSceneId();
  let radar: Radar | null = null;
  for (const { marker, index } of floor.pins) {
    const scene = sceneById(marker.sceneId);
    if (!scene) continue;
    const left = `${pinFraction(marker.x) * 100}%`;
    const top = `${pinFraction(marker.y) * 100}%`;
    const current = marker.sceneId === currentId;
    if (current && !radar) {
      const element = radarElement();
      element.style.left = left;
      element.style.top = top;
      radar = { element, heading: marker.heading, lastAngle: null };
      canvas.append(element);
    }
    const pin = createElement('button', 'floor-plan-pin');
    pin.type = 'button';
    if (current) pin.classList.add('current');
    if (style !== 'dot') pin.classList.add(style);
    pin.style.left = left;
    pin.style.top = top;
    const title = (typeof marker.label === 'string' && marker.label.trim()) || scene.name || '';
    pin.title = title;
    pin.setAttribute('aria-label', current ? `You are here: ${title}` : `Go to ${title}`);
    const thumbnail = style === 'thumbnail' ? getSceneThumbnailSource(scene) : '';
    if (thumbnail) {
      const image = createElement('img');
      image.alt = '';
      image.draggable = false;
      image.src = thumbnail;
      pin.append(image);
    } else if (style !== 'dot') {
      pin.append(createElement('span', 'floor-plan-pin-number', floorplanPinNumber(marker, index)));
    } else if (large) {
      pin.append(createElement('span', 'floor-plan-pin-label', title));
    }
    pin.addEventListener('pointerenter', (event) => {
      if (event.pointerType === 'mouse' && marker.sceneId !== actions.currentSceneId()) actions.showPreview(marker.sceneId, pin);
    });
    pin.addEventListener('pointerleave', () => actions.hidePreview());
    pin.addEventListener('click', (event) => {
      event.stopPropagation();
      actions.hidePreview();
      actions.pinPressed();
      if (marker.sceneId !== actions.currentSceneId()) actions.goTo(marker.sceneId);
    });
    canvas.append(pin);
  }
  container.append(canvas);
  return radar;
}
