// Wall text: its page node and its drawing on a canvas (title and subtitle, optional rounded
// background) at 4× supersampling.

import { clampTextSize, type TextHotspot } from '../../document/index.ts';

/** The `--wall-text-box` colour: the background mixed with transparent at the given opacity. */
export function wallTextBoxColor(background: string, opacity: unknown): string {
  const value = typeof opacity === 'number' && Number.isFinite(opacity) ? opacity : 0.7;
  return `color-mix(in srgb, ${background} ${Math.round(value * 100)}%, transparent)`;
}

function wallTextTitle(hotspot: TextHotspot): string {
  return hotspot.text || hotspot.label || 'Wall text';
}

function wallTextColour(hotspot: TextHotspot): string {
  return hotspot.textColor || hotspot.iconColor || '#60a5fa';
}

/** Styles a page node as the hotspot's wall text and fills in its title and subtitle. */
export function styleWallTextNode(node: HTMLElement, hotspot: TextHotspot): void {
  node.className = 'viewer-wall-text';
  if (hotspot.textBackground) {
    node.classList.add('boxed');
    node.style.setProperty('--wall-text-box', wallTextBoxColor(hotspot.textBackground, hotspot.textBackgroundOpacity));
  }
  if (hotspot.textWeight === 'regular') node.classList.add('regular');
  if (typeof hotspot.tilt === 'number' && Number.isFinite(hotspot.tilt)) node.style.setProperty('--wall-tilt', `${-hotspot.tilt}deg`);
  node.style.setProperty('--wall-text-color', wallTextColour(hotspot));
  node.style.setProperty('--wall-text-size', `${clampTextSize(hotspot.textSize)}px`);
  node.style.textAlign = hotspot.textAlign || 'center';
  const title = document.createElement('strong');
  title.textContent = wallTextTitle(hotspot);
  node.append(title);
  if (hotspot.subtitle) {
    const subtitle = document.createElement('span');
    subtitle.textContent = hotspot.subtitle;
    node.append(subtitle);
  }
}

/** Sizes the canvas to the text and draws it; false when the canvas cannot be drawn on. */
export function drawWallText(canvas: HTMLCanvasElement, hotspot: TextHotspot): boolean {
  const context = canvas.getContext('2d');
  if (!context) return false;
  const f = clampTextSize(hotspot.textSize) * 4;
  const weight = hotspot.textWeight === 'regular' ? 600 : 900;
  const s = Math.round(0.46 * f);
  const title = wallTextTitle(hotspot);
  const subtitle = hotspot.subtitle || '';
  const padding = 0.3 * f;
  const gap = subtitle ? 1.35 * s : 0;
  const titleFont = `${weight} ${f}px Inter, Arial, sans-serif`;
  const subtitleFont = `500 ${s}px Inter, Arial, sans-serif`;
  context.font = titleFont;
  const titleWidth = context.measureText(title).width;
  context.font = subtitleFont;
  const subtitleWidth = subtitle ? context.measureText(subtitle).width : 0;
  canvas.width = Math.max(2, Math.ceil(Math.max(titleWidth, subtitleWidth) + 2 * padding));
  canvas.height = Math.max(2, Math.ceil(1.05 * f + gap + 0.35 * f));
  context.textAlign = 'center';
  if (hotspot.textBackground) {
    context.globalAlpha = typeof hotspot.textBackgroundOpacity === 'number' ? hotspot.textBackgroundOpacity : 0.7;
    context.fillStyle = hotspot.textBackground;
    context.beginPath();
    context.roundRect(0, 0, canvas.width, canvas.height, 0.2 * f);
    context.fill();
    context.globalAlpha = 1;
  }
  context.font = titleFont;
  context.fillStyle = wallTextColour(hotspot);
  context.shadowColor = 'rgba(0,0,0,.55)';
  context.shadowBlur = 0.12 * f;
  context.fillText(title, canvas.width / 2, 0.92 * f);
  if (subtitle) {
    context.font = subtitleFont;
    context.fillStyle = '#ffffff';
    context.shadowBlur = 0.16 * s;
    context.fillText(subtitle, canvas.width / 2, 0.92 * f + gap);
  }
  return true;
}
