// The chevrons of floor and standing arrows: their pictures (drawn on a canvas) and the flow of a floor
// arrow's chevrons, which light up and glide toward the tip one after the other.

import { FLOOR_ARROW_FLOW_MS } from './shapeGeometry.ts';

export const FLOOR_CHEVRON_SIZE = { width: 256, height: 150 } as const;
export const STANDING_CHEVRON_SIZE = { width: 256, height: 128 } as const;
/** How far behind the tail chevron the next one runs. */
export const FLOOR_CHEVRON_LAG_MS = 260;

function polyline(context: CanvasRenderingContext2D, points: readonly (readonly [number, number])[]): void {
  context.beginPath();
  points.forEach(([x, y], i) => (i === 0 ? context.moveTo(x, y) : context.lineTo(x, y)));
  context.stroke();
}

/** A floor chevron in a colour: a wide white stroke with a soft shadow, the colour inside it. */
export function paintFloorChevron(context: CanvasRenderingContext2D, colour: string): void {
  const points = [[44, 118], [128, 36], [212, 118]] as const;
  context.lineCap = 'round';
  context.lineJoin = 'round';
  Object.assign(context, { shadowColor: 'rgba(0,0,0,0.5)', shadowBlur: 16, shadowOffsetY: 4, lineWidth: 46, strokeStyle: '#ffffff' });
  polyline(context, points);
  Object.assign(context, { shadowColor: 'transparent', shadowBlur: 0, shadowOffsetY: 0, lineWidth: 28, strokeStyle: colour });
  polyline(context, points);
}

/** The standing arrow's chevron, white (tinted where it is used). */
export function paintStandingChevron(context: CanvasRenderingContext2D): void {
  context.lineCap = 'round';
  context.lineJoin = 'round';
  Object.assign(context, { shadowColor: 'rgba(0,0,0,0.6)', shadowBlur: 10, lineWidth: 26, strokeStyle: '#ffffff' });
  polyline(context, [[56, 100], [128, 30], [200, 100]]);
}

/** Where chevron `index` stands in its flow cycle at `now` (0…1). */
export function floorChevronPhase(now: number, index: number): number {
  const t = (now - FLOOR_CHEVRON_LAG_MS * index) % FLOOR_ARROW_FLOW_MS;
  return ((t + FLOOR_ARROW_FLOW_MS) % FLOOR_ARROW_FLOW_MS) / FLOOR_ARROW_FLOW_MS;
}

/**
 * A chevron's look at a phase of its flow: its opacity (rising from its low to full over the first 35 %,
 * full to 65 %, falling back after) and its shift toward the tip, in arrow sizes.
 */
export function floorChevronFlow(phase: number, pulse: boolean): { opacity: number; shift: number } {
  const low = pulse ? 0.2 : 0.4;
  let opacity: number;
  if (phase < 0.35) opacity = low + ((1 - low) * phase) / 0.35;
  else if (phase <= 0.65) opacity = 1;
  else opacity = 1 - ((1 - low) * (phase - 0.65)) / 0.35;
  return { opacity, shift: (phase - 0.35) * (pulse ? 0.22 : 0.12) };
}

/** The flow's turning points (phase 0, 0.35, 0.65 and 1): between them it changes linearly. */
export const FLOOR_CHEVRON_KEY_PHASES = [0, 0.35, 0.65, 1] as const;
