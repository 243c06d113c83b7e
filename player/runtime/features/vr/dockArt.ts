// The dock's canvases: the glass bar behind the tiles, each tile resting and pointed at, and the
// assistant button's disc in its three colours. Icons are drawn as line paths on a 24-unit grid.

import type { DockAction } from './dockSteps.ts';

const FONT = 'Inter, "Segoe UI", Arial, sans-serif';

function canvasOf(width: number, height: number): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D } {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('No 2D canvas');
  return { canvas, context };
}

function rounded(context: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number): void {
  context.beginPath();
  context.roundRect(x, y, w, h, Math.min(r, w / 2, h / 2));
}

export type DockIcon = DockAction | 'stop' | 'assistant';

/** Draws a 24-unit line icon into a square at (x, y) of the given size. */
export function drawIcon(context: CanvasRenderingContext2D, icon: DockIcon, x: number, y: number, size: number, colour: string): void {
  context.save();
  context.translate(x, y);
  context.scale(size / 24, size / 24);
  context.strokeStyle = colour;
  context.fillStyle = colour;
  context.lineWidth = 2;
  context.lineCap = 'round';
  context.lineJoin = 'round';
  context.beginPath();
  switch (icon) {
    case 'tour':
      context.moveTo(7, 4); context.lineTo(19, 12); context.lineTo(7, 20); context.closePath();
      break;
    case 'stop':
      context.roundRect(5, 5, 14, 14, 2.5);
      break;
    case 'map':
      context.moveTo(3, 6); context.lineTo(9, 3); context.lineTo(15, 6); context.lineTo(21, 3); context.lineTo(21, 18);
      context.lineTo(15, 21); context.lineTo(9, 18); context.lineTo(3, 21); context.closePath();
      context.moveTo(9, 3); context.lineTo(9, 18); context.moveTo(15, 6); context.lineTo(15, 21);
      break;
    case 'restart':
      context.arc(12, 12, 8, -Math.PI * 0.9, Math.PI * 0.65);
      context.moveTo(3, 4); context.lineTo(4.2, 8.6); context.lineTo(8.8, 7.6);
      break;
    case 'exit':
      context.moveTo(6, 6); context.lineTo(18, 18); context.moveTo(18, 6); context.lineTo(6, 18);
      break;
    case 'assistant':
      context.roundRect(4, 5, 16, 11, 3);
      context.moveTo(9, 16); context.lineTo(8, 20); context.lineTo(13, 16);
      context.moveTo(9, 10.5); context.lineTo(9.01, 10.5); context.moveTo(15, 10.5); context.lineTo(15.01, 10.5);
      break;
  }
  context.stroke();
  context.restore();
}

/** The dock's glass bar for a width-to-height ratio. */
export function drawDockBar(ratio: number): HTMLCanvasElement {
  const height = 200;
  const width = Math.round(height * ratio);
  const { canvas, context } = canvasOf(width, height);
  rounded(context, 3, 3, width - 6, height - 6, 0.32 * height);
  context.fillStyle = 'rgba(10,12,16,0.82)';
  context.fill();
  context.save();
  context.clip();
  const sheen = context.createLinearGradient(0, 0, 0, height * 0.55);
  sheen.addColorStop(0, 'rgba(255,255,255,0.10)');
  sheen.addColorStop(1, 'rgba(255,255,255,0)');
  context.fillStyle = sheen;
  context.fillRect(0, 0, width, height);
  context.restore();
  context.lineWidth = 3;
  context.strokeStyle = 'rgba(255,255,255,0.18)';
  context.stroke();
  return canvas;
}

/** A tile, resting or pointed at (filled in the accent, or red for the danger tile). */
export function drawDockTile(icon: DockIcon, label: string, pointed: boolean, danger: boolean, accent: string): HTMLCanvasElement {
  const { canvas, context } = canvasOf(256, 256);
  rounded(context, 6, 6, 244, 244, 58);
  if (pointed) {
    context.fillStyle = danger ? '#dc2626' : accent;
    context.fill();
  } else {
    context.fillStyle = 'rgba(255,255,255,0.07)';
    context.fill();
    context.lineWidth = 3;
    context.strokeStyle = 'rgba(255,255,255,0.10)';
    context.stroke();
  }
  const ink = pointed && !danger ? '#111111' : '#ffffff';
  drawIcon(context, icon, (256 - 88) / 2, 48, 88, ink);
  context.fillStyle = pointed && !danger ? '#111111' : 'rgba(255,255,255,0.9)';
  context.font = `700 40px ${FONT}`;
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  context.fillText(label, 128, 190);
  return canvas;
}

/** The assistant button: a disc in the state's colour with a white ring and the assistant icon. */
export function drawAssistantDisc(colour: string): HTMLCanvasElement {
  const { canvas, context } = canvasOf(220, 220);
  context.beginPath();
  context.arc(110, 110, 100, 0, Math.PI * 2);
  context.fillStyle = colour;
  context.fill();
  context.lineWidth = 8;
  context.strokeStyle = '#ffffff';
  context.stroke();
  const icon = 220 * 0.42;
  drawIcon(context, 'assistant', (220 - icon) / 2, (220 - icon) / 2, icon, '#ffffff');
  return canvas;
}
