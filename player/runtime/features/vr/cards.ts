// In-world text cards drawn on 2D canvases at twice their nominal pixel size: the hover label pill, the
// arrival title and the "Go to" preview of a scene link.

const FONT_FAMILY = 'Inter, Arial, sans-serif';
const SCALE = 2;

function context2d(canvas: HTMLCanvasElement): CanvasRenderingContext2D {
  const context = canvas.getContext('2d');
  if (!context) throw new Error('No 2D canvas');
  return context;
}

function roundedRect(context: CanvasRenderingContext2D, x: number, y: number, width: number, height: number, radius: number): void {
  const r = Math.min(radius, width / 2, height / 2);
  context.beginPath();
  context.moveTo(x + r, y);
  context.arcTo(x + width, y, x + width, y + height, r);
  context.arcTo(x + width, y + height, x, y + height, r);
  context.arcTo(x, y + height, x, y, r);
  context.arcTo(x, y, x + width, y, r);
  context.closePath();
}

/** The text shortened with "…" until it fits `maxWidth` in the context's font. */
export function fitText(context: Pick<CanvasRenderingContext2D, 'measureText'>, text: string, maxWidth: number): string {
  if (context.measureText(text).width <= maxWidth) return text;
  let end = text.length;
  while (end > 0 && context.measureText(`${text.slice(0, end).trimEnd()}…`).width > maxWidth) end -= 1;
  return `${text.slice(0, end).trimEnd()}…`;
}

/** The hover label: dark text on a near-white pill. */
export function drawLabelCard(text: string): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  const size = 15;
  const font = `800 ${size * SCALE}px ${FONT_FAMILY}`;
  let context = context2d(canvas);
  context.font = font;
  const lineHeight = 1.3 * size;
  const width = Math.ceil(context.measureText(text).width / SCALE + 2 * 11);
  const height = Math.ceil(lineHeight + 2 * 8);
  canvas.width = width * SCALE;
  canvas.height = height * SCALE;
  context = context2d(canvas);
  context.scale(SCALE, SCALE);
  roundedRect(context, 0, 0, width, height, height / 2);
  context.fillStyle = 'rgba(255,255,255,0.96)';
  context.fill();
  context.font = `800 ${size}px ${FONT_FAMILY}`;
  context.fillStyle = '#172026';
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  context.fillText(text, width / 2, height / 2);
  return canvas;
}

/** The arrival title: an optional upper-cased kicker in the accent colour above the white title. */
export function drawTitleCard(kicker: string, title: string, accent: string): { canvas: HTMLCanvasElement; width: number } {
  const canvas = document.createElement('canvas');
  const measure = context2d(canvas);
  const titleFont = `800 40px ${FONT_FAMILY}`;
  const kickerFont = `800 15px ${FONT_FAMILY}`;
  measure.font = titleFont;
  const shownTitle = fitText(measure, title, 760);
  const titleWidth = Math.min(760, measure.measureText(shownTitle).width);
  const kickerText = kicker.toUpperCase();
  measure.font = kickerFont;
  const kickerWidth = kickerText ? measure.measureText(kickerText).width : 0;
  const width = Math.ceil(Math.max(titleWidth, kickerWidth) + 2 * 40);
  const height = kickerText ? 128 : 100;
  canvas.width = width * SCALE;
  canvas.height = height * SCALE;
  const context = context2d(canvas);
  context.scale(SCALE, SCALE);
  roundedRect(context, 1, 1, width - 2, height - 2, height / 2.4);
  context.fillStyle = 'rgba(10,12,16,0.78)';
  context.fill();
  context.lineWidth = 2;
  context.strokeStyle = 'rgba(255,255,255,0.16)';
  context.stroke();
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  if (kickerText) {
    context.font = kickerFont;
    context.fillStyle = accent;
    context.fillText(kickerText, width / 2, 38);
  }
  context.font = titleFont;
  context.fillStyle = '#ffffff';
  context.fillText(shownTitle, width / 2, kickerText ? 82 : 52);
  return { canvas, width };
}

/** The "Go to" card of a scene link: the scene's picture cover-cropped, then its name. */
export function drawPreviewCard(name: string, picture: HTMLImageElement | null): HTMLCanvasElement {
  const width = 440;
  const inset = 12;
  const pictureWidth = 416;
  const pictureHeight = 234;
  const height = pictureHeight + 24 + 44;
  const canvas = document.createElement('canvas');
  canvas.width = width * SCALE;
  canvas.height = height * SCALE;
  const context = context2d(canvas);
  context.scale(SCALE, SCALE);
  roundedRect(context, 1, 1, width - 2, height - 2, 16);
  context.fillStyle = 'rgba(14,18,22,0.94)';
  context.fill();
  context.lineWidth = 2;
  context.strokeStyle = 'rgba(255,255,255,0.22)';
  context.stroke();
  context.save();
  roundedRect(context, inset, inset, pictureWidth, pictureHeight, 10);
  context.fillStyle = '#2a3038';
  context.fill();
  context.clip();
  if (picture && picture.naturalWidth > 0) {
    const scale = Math.max(pictureWidth / picture.naturalWidth, pictureHeight / picture.naturalHeight);
    const w = picture.naturalWidth * scale;
    const h = picture.naturalHeight * scale;
    context.drawImage(picture, inset + (pictureWidth - w) / 2, inset + (pictureHeight - h) / 2, w, h);
  }
  context.restore();
  const line = inset + pictureHeight + 24 + 8;
  context.textBaseline = 'middle';
  context.font = `600 20px ${FONT_FAMILY}`;
  context.fillStyle = 'rgba(255,255,255,0.65)';
  const goTo = 'Go to';
  context.fillText(goTo, inset + 4, line);
  const nameX = inset + 4 + context.measureText(goTo).width + 8;
  context.font = `800 21px ${FONT_FAMILY}`;
  context.fillStyle = '#ffffff';
  context.fillText(fitText(context, name, width - inset - 4 - nameX), nameX, line);
  return canvas;
}
