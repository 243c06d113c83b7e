// The in-world panel's canvases: the card (title, description, close button), the loading card and the
// frame with its drawn buttons. Buttons are regions of these textures, found where a ray hits them.

import { fitTitleLines, wrapCanvasText } from '../../../shared/canvasText.ts';
import { frameLayout, type FrameOptions, type Region } from './layout.ts';

const FONT = 'Inter, Arial, sans-serif';
const SCALE = 2;
const CARD_WIDTH = 620;
const MARGIN = 30;
const TITLE_SIZE = 30;
const BODY_SIZE = 20;
const PANEL_FILL = 'rgba(13,19,26,0.92)';

function context2d(canvas: HTMLCanvasElement): CanvasRenderingContext2D {
  const context = canvas.getContext('2d');
  if (!context) throw new Error('No 2D canvas');
  return context;
}

/** A rectangle path with separate top and bottom corner radii. */
function shapePath(context: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, top: number, bottom: number): void {
  context.beginPath();
  context.moveTo(x + top, y);
  context.lineTo(x + w - top, y);
  context.arcTo(x + w, y, x + w, y + top, top);
  context.lineTo(x + w, y + h - bottom);
  context.arcTo(x + w, y + h, x + w - bottom, y + h, bottom);
  context.lineTo(x + bottom, y + h);
  context.arcTo(x, y + h, x, y + h - bottom, bottom);
  context.lineTo(x, y + top);
  context.arcTo(x, y, x + top, y, top);
  context.closePath();
}

function cross(context: CanvasRenderingContext2D, cx: number, cy: number, half: number, colour: string, width: number): void {
  context.strokeStyle = colour;
  context.lineWidth = width;
  context.lineCap = 'round';
  context.beginPath();
  context.moveTo(cx - half, cy - half);
  context.lineTo(cx + half, cy + half);
  context.moveTo(cx + half, cy - half);
  context.lineTo(cx - half, cy + half);
  context.stroke();
}

export interface DrawnCard {
  canvas: HTMLCanvasElement;
  regions: Region[];
}

/** The card: accent stripe, title (two lines), description (seven lines) and the close button. */
export function drawPanelCard(title: string, description: string, accent: string, squareBottom: boolean): DrawnCard {
  const canvas = document.createElement('canvas');
  const measureContext = context2d(canvas);
  const closeSide = 15 * 2.3;
  const inner = CARD_WIDTH - 2 * MARGIN;
  measureContext.font = `800 ${TITLE_SIZE}px ${FONT}`;
  const titleLines = fitTitleLines((t) => measureContext.measureText(t).width, title, inner - closeSide - 12, 2);
  measureContext.font = `600 ${BODY_SIZE}px ${FONT}`;
  const bodyLines = wrapCanvasText((t) => measureContext.measureText(t).width, description, inner, 7);
  const titleLine = TITLE_SIZE * 1.18;
  const bodyLine = BODY_SIZE * 1.42;
  const height = Math.ceil(2 * MARGIN + titleLines.length * titleLine + MARGIN * 0.17 + bodyLines.length * bodyLine);
  canvas.width = CARD_WIDTH * SCALE;
  canvas.height = height * SCALE;
  const context = context2d(canvas);
  context.scale(SCALE, SCALE);
  shapePath(context, 0, 0, CARD_WIDTH, height, 20, squareBottom ? 0 : 20);
  context.fillStyle = PANEL_FILL;
  context.fill();
  context.save();
  context.clip();
  context.fillStyle = accent;
  context.fillRect(0, 0, 6, height);
  context.restore();
  context.textBaseline = 'top';
  context.fillStyle = '#f5fafb';
  context.font = `800 ${TITLE_SIZE}px ${FONT}`;
  titleLines.forEach((line, i) => context.fillText(line, MARGIN, MARGIN + i * titleLine));
  context.fillStyle = 'rgba(221,234,236,0.92)';
  context.font = `500 ${BODY_SIZE}px ${FONT}`;
  const bodyTop = MARGIN + titleLines.length * titleLine + MARGIN * 0.17;
  bodyLines.forEach((line, i) => context.fillText(line, MARGIN, bodyTop + i * bodyLine));
  const closeX = CARD_WIDTH - MARGIN - closeSide;
  const closeY = 15;
  shapePath(context, closeX, closeY, closeSide, closeSide, 0.28 * closeSide, 0.28 * closeSide);
  context.fillStyle = 'rgba(255,255,255,0.16)';
  context.fill();
  context.strokeStyle = 'rgba(255,255,255,0.3)';
  context.lineWidth = 1.5;
  context.stroke();
  cross(context, closeX + closeSide / 2, closeY + closeSide / 2, 0.22 * closeSide, '#ffffff', 2.4);
  const regions: Region[] = [
    { action: 'close', x0: closeX / CARD_WIDTH, y0: closeY / height, x1: (closeX + closeSide) / CARD_WIDTH, y1: (closeY + closeSide) / height },
  ];
  return { canvas, regions };
}

/** The loading card: its line of text and a bar filled to the fraction, or a sliding stripe. */
/** `fraction` null slides a stripe (size unknown, or preparing); 'none' draws no bar (a failure note). */
export function drawLoadingCard(canvas: HTMLCanvasElement, text: string, fraction: number | null | 'none', barColour: string, now: number): void {
  const width = CARD_WIDTH;
  const height = 300;
  canvas.width = width * SCALE;
  canvas.height = height * SCALE;
  const context = context2d(canvas);
  context.scale(SCALE, SCALE);
  shapePath(context, 0, 0, width, height, 0, 20);
  context.fillStyle = PANEL_FILL;
  context.fill();
  context.fillStyle = '#f5fafb';
  context.font = `700 24px ${FONT}`;
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  context.fillText(text, width / 2, height * 0.42);
  if (fraction === 'none') return;
  const barWidth = width * 0.6;
  const barX = (width - barWidth) / 2;
  const barY = height * 0.58;
  shapePath(context, barX, barY, barWidth, 12, 6, 6);
  context.fillStyle = 'rgba(255,255,255,0.14)';
  context.fill();
  context.save();
  context.clip();
  context.fillStyle = barColour;
  if (fraction !== null) {
    context.fillRect(barX, barY, barWidth * Math.max(0, Math.min(1, fraction)), 12);
  } else {
    const stripe = barWidth * 0.35;
    const phase = (now % 1200) / 1200;
    context.fillRect(barX - stripe + phase * (barWidth + stripe), barY, stripe, 12);
  }
  context.restore();
}

function chevron(context: CanvasRenderingContext2D, cx: number, cy: number, size: number, left: boolean, width: number): void {
  const d = left ? 1 : -1;
  context.strokeStyle = '#172026';
  context.lineWidth = width;
  context.lineCap = 'round';
  context.lineJoin = 'round';
  context.beginPath();
  context.moveTo(cx + d * size * 0.5, cy - size);
  context.lineTo(cx - d * size * 0.5, cy);
  context.lineTo(cx + d * size * 0.5, cy + size);
  context.stroke();
}

/** The frame behind the attachment with its buttons; returns the canvas and the button regions. */
export function drawPanelFrame(worldWidth: number, worldHeight: number, accent: string, options: FrameOptions): DrawnCard {
  const canvas = document.createElement('canvas');
  const measure = context2d(canvas);
  const labelSize = Math.max(14, 900 * 0.058);
  measure.font = `700 ${labelSize}px ${FONT}`;
  const pagerWidth = options.pager ? measure.measureText(options.pager).width : 0;
  const layout = frameLayout(worldWidth, worldHeight, options, pagerWidth);
  const { width, height, label, side, buttons } = layout;
  canvas.width = width;
  canvas.height = height;
  const context = context2d(canvas);
  const line = Math.max(1, 900 * 0.0055);
  shapePath(context, 0, 0, width, height, 0, options.fullscreen ? 0 : Math.min(width, height) * 0.09);
  context.fillStyle = options.fullscreen ? '#000000' : PANEL_FILL;
  context.fill();
  if (!options.fullscreen) {
    context.save();
    context.clip();
    context.fillStyle = accent;
    context.fillRect(0, 0, Math.max(2, 900 * 0.0102), height);
    context.fillStyle = 'rgba(255,255,255,0.14)';
    context.fillRect(0, 0, width, Math.max(1, 900 * 0.006));
    context.restore();
  }
  for (const button of buttons) {
    const { x, y } = button;
    const cx = x + side / 2;
    const cy = y + side / 2;
    const zoom = button.action === 'zoomIn' || button.action === 'zoomOut';
    shapePath(context, x, y, side, side, 0.28 * side, 0.28 * side);
    context.fillStyle = zoom ? 'rgba(255,255,255,0.14)' : 'rgba(255,255,255,0.92)';
    context.fill();
    if (zoom) {
      context.strokeStyle = 'rgba(255,255,255,0.32)';
      context.lineWidth = Math.max(1, 900 * 0.004);
      context.stroke();
      context.fillStyle = '#ffffff';
      context.font = `900 ${1.15 * label}px ${FONT}`;
      context.textAlign = 'center';
      context.textBaseline = 'middle';
      context.fillText(button.action === 'zoomIn' ? '+' : '\u2212', cx, cy);
      continue;
    }
    context.strokeStyle = '#172026';
    context.lineWidth = line;
    context.lineCap = 'round';
    if (button.action === 'explode') {
      const gap = (options.exploded ? 0.1 : 0.22) * side;
      const half = 0.24 * side;
      context.beginPath();
      for (const dy of [-gap, 0, gap]) {
        context.moveTo(cx - half, cy + dy);
        context.lineTo(cx + half, cy + dy);
      }
      context.stroke();
    } else if (button.action === 'prevPage' || button.action === 'nextPage') {
      chevron(context, cx, cy, 0.2 * side, button.action === 'prevPage', line);
    } else if (button.action === 'close') {
      cross(context, cx, cy, 0.22 * side, '#172026', line);
    } else if (options.fullscreen) {
      cross(context, cx, cy, 0.22 * side, '#172026', line);
    } else {
      const h = 0.24 * side;
      const arm = 0.16 * side;
      context.beginPath();
      for (const [sx, sy] of [[-1, -1], [1, -1], [1, 1], [-1, 1]] as const) {
        context.moveTo(cx + sx * h, cy + sy * (h - arm));
        context.lineTo(cx + sx * h, cy + sy * h);
        context.lineTo(cx + sx * (h - arm), cy + sy * h);
      }
      context.stroke();
    }
  }
  if (options.pager) {
    const prev = buttons.find((b) => b.action === 'prevPage')!;
    context.fillStyle = '#ffffff';
    context.font = `700 ${label}px ${FONT}`;
    context.textAlign = 'left';
    context.textBaseline = 'middle';
    context.fillText(options.pager, prev.x + side + 0.55 * label, prev.y + side / 2);
  }
  return { canvas, regions: layout.regions };
}
