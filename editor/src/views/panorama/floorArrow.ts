// The chevrons of a floor arrow in the panorama view: the player's chevron picture, two on a plate lying
// on the floor, flowing toward the tip one after the other as in the tour (run by the browser's own
// animation, so a flowing arrow costs the view no frames of its own).

import type { Hotspot } from '../../model.ts';
import {
  floorChevronFlow,
  FLOOR_CHEVRON_KEY_PHASES,
  FLOOR_CHEVRON_LAG_MS,
  FLOOR_CHEVRON_SIZE,
  paintFloorChevron,
} from '../../../../player/present/index.ts';
import { FLOOR_ARROW_FLOW_MS, sizeWithin } from '../../../../player/present/shapeGeometry.ts';

/** Pixels of the arrow's plate per unit of its size factor (0.02 scene units a pixel). */
const PIXELS_PER_UNIT = 50;

const pictures = new Map<string, string>();

/** The chevron picture of a colour, drawn once per colour. */
function chevronPicture(colour: string): string {
  const key = colour.toLowerCase();
  let picture = pictures.get(key);
  if (picture === undefined) {
    const canvas = document.createElement('canvas');
    canvas.width = FLOOR_CHEVRON_SIZE.width;
    canvas.height = FLOOR_CHEVRON_SIZE.height;
    const context = canvas.getContext('2d');
    if (context) paintFloorChevron(context, colour);
    picture = canvas.toDataURL();
    pictures.set(key, picture);
  }
  return picture;
}

/** The flow of a chevron as keyframes: opacity and glide toward the tip (up the plate). */
export function chevronKeyframes(pulse: boolean, pixelsPerSize: number): Keyframe[] {
  return FLOOR_CHEVRON_KEY_PHASES.map((phase) => {
    const { opacity, shift } = floorChevronFlow(phase, pulse);
    return { offset: phase, opacity, translate: `0 ${(-shift * pixelsPerSize).toFixed(2)}px` };
  });
}

/** Gives a floor arrow's node its plate size and its two flowing chevrons (tail, then tip). */
export function addFloorChevrons(node: HTMLElement, hotspot: Hotspot): void {
  const k = sizeWithin(hotspot.iconSize, 100) / 44;
  const unit = k * PIXELS_PER_UNIT;
  node.style.width = `${(0.95 * unit).toFixed(1)}px`;
  node.style.height = `${(1.19 * unit).toFixed(1)}px`;
  const still = window.matchMedia?.('(prefers-reduced-motion: reduce)').matches;
  [0.26, -0.26].forEach((offset, index) => {
    const chevron = document.createElement('img');
    chevron.className = 'pano-floor-chevron';
    chevron.alt = '';
    chevron.draggable = false;
    chevron.src = chevronPicture(hotspot.iconColor || '#ffffff');
    Object.assign(chevron.style, {
      width: `${(0.95 * unit).toFixed(1)}px`,
      height: `${(0.56 * unit).toFixed(1)}px`,
      top: `calc(50% + ${(offset * unit).toFixed(1)}px)`,
    });
    node.append(chevron);
    if (still || typeof chevron.animate !== 'function') return;
    // Chevron `index` runs 260 ms behind the one before it in the same 1.5 s cycle as the player's.
    chevron.animate(chevronKeyframes(Boolean(hotspot.pulse), unit), {
      duration: FLOOR_ARROW_FLOW_MS,
      iterations: Infinity,
      delay: -(FLOOR_ARROW_FLOW_MS - FLOOR_CHEVRON_LAG_MS * index),
    });
  });
}
