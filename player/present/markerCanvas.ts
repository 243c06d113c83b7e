// Drawing a marker (shape, colour, white border, icon or custom picture) on a 256×256 canvas, as the
// player shows it in VR and the editor's panorama view shows it while authoring.

import { hotspotColor, type Hotspot } from '../../document/index.ts';

export const MARKER_CANVAS_SIZE = 256;
const CENTRE = MARKER_CANVAS_SIZE / 2;
const RADIUS = 118;

/** The outline of a marker shape on the 256 px canvas. */
export function markerShapePath(context: CanvasRenderingContext2D, shape: string | undefined, radius: number): void {
  context.beginPath();
  if (shape === 'diamond') {
    context.lineJoin = 'round';
    context.moveTo(CENTRE, CENTRE - radius);
    context.lineTo(CENTRE + radius, CENTRE);
    context.lineTo(CENTRE, CENTRE + radius);
    context.lineTo(CENTRE - radius, CENTRE);
    context.closePath();
  } else if (shape === 'square') {
    const half = 0.7 * radius;
    context.roundRect(CENTRE - half, CENTRE - half, 2 * half, 2 * half, 0.3 * half);
  } else {
    context.arc(CENTRE, CENTRE, radius, 0, Math.PI * 2);
  }
}

function strokeBorder(context: CanvasRenderingContext2D): void {
  context.lineWidth = 9;
  context.strokeStyle = '#ffffff';
  context.stroke();
}

/** The marker's shape in its colour with the white border (a ring: a dark centre and a coloured band). */
export function drawMarkerBase(context: CanvasRenderingContext2D, hotspot: Hotspot): void {
  const colour = hotspotColor(hotspot);
  const shape = hotspot.markerShape;
  markerShapePath(context, shape, RADIUS);
  context.fillStyle = shape === 'ring' ? 'rgba(10,12,16,0.45)' : colour;
  context.fill();
  if (shape === 'ring') {
    context.lineWidth = 22;
    context.strokeStyle = colour;
    context.stroke();
    markerShapePath(context, shape, RADIUS + 4);
  }
  strokeBorder(context);
}

/** A custom marker picture filling the shape (cropped to cover it), with the border drawn again. */
export function drawMarkerPicture(context: CanvasRenderingContext2D, hotspot: Hotspot, image: CanvasImageSource & { width: number; height: number }): void {
  const shape = hotspot.markerShape;
  context.save();
  markerShapePath(context, shape, RADIUS - 4);
  context.clip();
  const scale = Math.max((2 * RADIUS) / image.width, (2 * RADIUS) / image.height);
  const w = image.width * scale;
  const h = image.height * scale;
  context.drawImage(image, CENTRE - w / 2, CENTRE - h / 2, w, h);
  context.restore();
  markerShapePath(context, shape, RADIUS);
  strokeBorder(context);
}

/** The line icon in the middle, at 52 % of the canvas. */
export function drawMarkerIcon(context: CanvasRenderingContext2D, icon: CanvasImageSource): void {
  const size = 0.52 * MARKER_CANVAS_SIZE;
  context.drawImage(icon, CENTRE - size / 2, CENTRE - size / 2, size, size);
}
