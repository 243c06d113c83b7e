// What the share area hands out for a published link: the WhatsApp message, the embed code and the
// QR code (error-correction level M, the smallest version that holds the link).

import QRCode from 'qrcode';
import { WHATSAPP_CHAT_ADDRESS } from './settings.ts';

/** WhatsApp's click-to-chat address with a message that names the tour and carries its link. */
export function whatsappLink(tourName: string, link: string, chatAddress = WHATSAPP_CHAT_ADDRESS): string {
  const text = `${tourName.trim() || 'Virtual tour'} - take the virtual tour: ${link}`;
  return `${chatAddress}?text=${encodeURIComponent(text)}`;
}

const escapeAttribute = (text: string) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/** An iframe that shows the tour on another website. */
export function embedCode(link: string): string {
  return (
    `<iframe src="${escapeAttribute(link)}" width="100%" height="600" style="border:0;border-radius:12px" ` +
    `allow="fullscreen; xr-spatial-tracking; gyroscope; accelerometer" allowfullscreen></iframe>`
  );
}

/** The dark modules of the link's QR code: `dark(row, column)` over a `size` × `size` square. */
export interface QrModules {
  size: number;
  dark(row: number, column: number): boolean;
}

export function qrModules(link: string): QrModules {
  const { modules } = QRCode.create(link, { errorCorrectionLevel: 'M' });
  return { size: modules.size, dark: (row, column) => Boolean(modules.get(row, column)) };
}

const SVG_CELL = 5;
const SVG_MARGIN_CELLS = 3;

/** The QR code as scalable SVG: 5-unit cells inside a white margin of 3 cells. */
export function qrSvg(link: string): string {
  const { size, dark } = qrModules(link);
  const side = (size + 2 * SVG_MARGIN_CELLS) * SVG_CELL;
  let path = '';
  for (let row = 0; row < size; row += 1) {
    for (let column = 0; column < size; column += 1) {
      if (!dark(row, column)) continue;
      path += `M${(column + SVG_MARGIN_CELLS) * SVG_CELL} ${(row + SVG_MARGIN_CELLS) * SVG_CELL}h${SVG_CELL}v${SVG_CELL}h-${SVG_CELL}z`;
    }
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${side} ${side}" shape-rendering="crispEdges">` +
    `<rect width="${side}" height="${side}" fill="#fff"/><path fill="#000" d="${path}"/></svg>`
  );
}

const PNG_MODULE_PIXELS = 12;
const PNG_MARGIN_MODULES = 4;

/** The QR code as a PNG picture for print: 12 pixels per module, black on a white margin of 4 modules. */
export async function qrPng(link: string): Promise<Blob> {
  const { size, dark } = qrModules(link);
  const side = (size + 2 * PNG_MARGIN_MODULES) * PNG_MODULE_PIXELS;
  const canvas = document.createElement('canvas');
  canvas.width = side;
  canvas.height = side;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('Could not draw the QR code');
  context.fillStyle = '#fff';
  context.fillRect(0, 0, side, side);
  context.fillStyle = '#000';
  for (let row = 0; row < size; row += 1) {
    for (let column = 0; column < size; column += 1) {
      if (!dark(row, column)) continue;
      const x = (column + PNG_MARGIN_MODULES) * PNG_MODULE_PIXELS;
      const y = (row + PNG_MARGIN_MODULES) * PNG_MODULE_PIXELS;
      context.fillRect(x, y, PNG_MODULE_PIXELS, PNG_MODULE_PIXELS);
    }
  }
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('Could not draw the QR code'))), 'image/png'),
  );
}

/** The PNG's file name: "<slug or tour>-qr-code.png". */
export const qrFileName = (slug: string | undefined) => `${slug || 'tour'}-qr-code.png`;
