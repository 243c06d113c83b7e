// pdf.js from the module texts the document carries (only tours with documents carry them), imported
// once per page on first use. The worker module is imported on the page's own thread first: its top
// level registers `globalThis.pdfjsWorker`, so pdf.js parses in-process instead of starting a worker
// from a blob address (which fails silently when the document is opened from disk).

import type * as Pdfjs from 'pdfjs-dist';
import type { DocumentInitParameters, PDFDocumentProxy } from 'pdfjs-dist/types/src/display/api.js';
import { pdfjsSources } from '../../../core/embedded.ts';
import { createModuleUrl } from '../../../core/three.ts';

export type PdfjsModule = typeof Pdfjs;
export type PdfDocument = PDFDocumentProxy;

let pdfjs: Promise<PdfjsModule> | null = null;

async function loadPdfjs(main: string, worker: string): Promise<PdfjsModule> {
  await import(/* @vite-ignore */ createModuleUrl(worker));
  return (await import(/* @vite-ignore */ createModuleUrl(main))) as PdfjsModule;
}

/** The pdf.js namespace, or null when the tour carries no pdf.js. */
export function getPdfjs(): Promise<PdfjsModule> | null {
  const { main, worker } = pdfjsSources();
  if (!main || !worker) return null;
  if (!pdfjs) {
    pdfjs = loadPdfjs(main, worker);
    pdfjs.catch(() => (pdfjs = null));
  }
  return pdfjs;
}

/** A pdf.js source: an address as `url`; a data address decoded to bytes (pdf.js refuses one as `url`). */
export function buildPdfSource(source: string): DocumentInitParameters {
  if (!source.startsWith('data:')) return { url: source };
  const encoded = source.slice(source.indexOf(',') + 1);
  const binary = atob(encoded);
  const data = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) data[i] = binary.charCodeAt(i);
  return { data };
}

/** Renders a page (counted from 1) at a target width into a fresh canvas on white. */
export async function renderPdfPageToCanvas(document: PdfDocument, pageNumber: number, targetWidth: number): Promise<HTMLCanvasElement> {
  const page = await document.getPage(pageNumber);
  const scale = targetWidth / page.getViewport({ scale: 1 }).width;
  const viewport = page.getViewport({ scale });
  const canvas = window.document.createElement('canvas');
  canvas.width = Math.max(1, Math.ceil(viewport.width));
  canvas.height = Math.max(1, Math.ceil(viewport.height));
  const context = canvas.getContext('2d');
  if (!context) throw new Error('No 2D drawing context for the page.');
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, canvas.width, canvas.height);
  await page.render({ canvas, canvasContext: context, viewport }).promise;
  return canvas;
}
