// The document viewer of the information panel: fills the panel's document block with a stage on which
// the PDF is drawn page by page with pdf.js, with page buttons, a page counter, zoom and full screen. Where pdf.js is absent or cannot open the file (not a
// PDF, or a page opened from disk that may not fetch it), the browser's own viewer shows it in a frame.

import { createElement, setButtonLabel } from '../../../core/dom.ts';
import { buildPdfSource, getPdfjs, renderPdfPageToCanvas, type PdfDocument } from './pdfjs.ts';
import { clampPage, frameAddress, pageCounterText, startPageNumber, steppedZoom, zoomText } from './paging.ts';

export { buildPdfSource, getPdfjs, renderPdfPageToCanvas, type PdfDocument, type PdfjsModule } from './pdfjs.ts';

export interface DocumentViewerOptions {
  /** The document's address. */
  url: string;
  /** The document's name, for assistive technology. */
  label?: string;
  /** The page to open at (counted from 1). */
  startPage?: number;
  /** Turns the panel around the block into a layer over the tour (or back), for "Full screen". */
  setPanelFullscreen?(on: boolean): void;
}

export interface MountedViewer {
  dispose(): void;
}

export const DOCUMENT_TEXTS = {
  previous: 'Previous page',
  next: 'Next page',
  zoomIn: 'Zoom in',
  zoomOut: 'Zoom out',
  fullscreen: 'Full screen',
  cancel: 'Cancel',
  loading: 'Loading document…',
  frameTitle: 'Document preview',
} as const;

/** Device pixels per CSS pixel a page is drawn at (sharp on dense screens, bounded on huge zooms). */
const MAX_PIXEL_RATIO = 2;
/** Width used before the block has been laid out. */
const FALLBACK_WIDTH = 520;

function toolButton(className: string, label: string, text: string): HTMLButtonElement {
  const button = createElement('button', className, text);
  button.type = 'button';
  setButtonLabel(button, label);
  return button;
}

function buildStage(label: string | undefined) {
  const stage = createElement('div', 'document-stage');
  stage.tabIndex = 0;
  stage.setAttribute('role', 'document');
  if (label?.trim()) stage.setAttribute('aria-label', label.trim());
  const toolbar = createElement('div', 'document-toolbar');
  const parts = {
    stage,
    toolbar,
    previous: toolButton('document-page-prev', DOCUMENT_TEXTS.previous, '‹'),
    counter: createElement('span', 'document-page-count'),
    next: toolButton('document-page-next', DOCUMENT_TEXTS.next, '›'),
    zoomOut: toolButton('document-zoom-out', DOCUMENT_TEXTS.zoomOut, '−'),
    zoomLevel: createElement('span', 'document-zoom-level'),
    zoomIn: toolButton('document-zoom-in', DOCUMENT_TEXTS.zoomIn, '+'),
    fullscreen: toolButton('document-fullscreen', DOCUMENT_TEXTS.fullscreen, DOCUMENT_TEXTS.fullscreen),
    pages: createElement('div', 'document-pages'),
    status: createElement('div', 'document-status', DOCUMENT_TEXTS.loading),
  };
  parts.counter.setAttribute('aria-live', 'polite');
  toolbar.hidden = true;
  toolbar.append(parts.previous, parts.counter, parts.next, parts.zoomOut, parts.zoomLevel, parts.zoomIn);
  parts.pages.append(parts.status);
  stage.append(toolbar, parts.fullscreen, parts.pages);
  return parts;
}

export function mount(container: HTMLElement, options: DocumentViewerOptions): MountedViewer {
  const ui = buildStage(options.label);
  container.classList.add('document-panel');
  container.append(ui.stage);
  const listeners = new AbortController();
  let disposed = false;
  let pdf: PdfDocument | null = null;
  let page = 1;
  let zoom = 1;
  let renderToken = 0;
  let renderedWidth = 0;

  const pageWidth = () => {
    const style = getComputedStyle(ui.pages);
    const inner = ui.pages.clientWidth - parseFloat(style.paddingLeft || '0') - parseFloat(style.paddingRight || '0');
    return (inner > 0 ? inner : FALLBACK_WIDTH) * zoom;
  };

  const updateControls = () => {
    const count = pdf?.numPages ?? 0;
    ui.counter.textContent = pageCounterText(page, count);
    ui.zoomLevel.textContent = zoomText(zoom);
    ui.previous.disabled = page <= 1;
    ui.next.disabled = page >= count;
    ui.zoomOut.disabled = zoom === steppedZoom(zoom, -1);
    ui.zoomIn.disabled = zoom === steppedZoom(zoom, 1);
  };

  /** Draws the current page at the current zoom; a newer request overtakes an older one. */
  const render = async () => {
    if (!pdf || disposed) return;
    const token = ++renderToken;
    const width = pageWidth();
    renderedWidth = width / zoom;
    const ratio = Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO);
    try {
      const canvas = await renderPdfPageToCanvas(pdf, page, Math.round(width * ratio));
      if (disposed || token !== renderToken) return;
      canvas.className = 'document-page';
      canvas.style.width = `${Math.round(width)}px`;
      canvas.setAttribute('aria-label', pageCounterText(page, pdf.numPages));
      ui.pages.replaceChildren(canvas);
      performance.mark('orivex:document-page-shown');
    } catch (error) {
      if (!disposed && token === renderToken) console.error('A document page could not be drawn', error);
    }
  };

  const goToPage = (next: number) => {
    if (!pdf) return;
    const target = clampPage(next, pdf.numPages);
    if (target === page) return;
    page = target;
    ui.pages.scrollTop = 0;
    updateControls();
    void render();
  };
  const zoomBy = (direction: -1 | 1) => {
    const next = steppedZoom(zoom, direction);
    if (next === zoom) return;
    zoom = next;
    updateControls();
    void render();
  };
  const setFullscreen = (value: boolean) => {
    ui.stage.classList.toggle('fullscreen', value);
    options.setPanelFullscreen?.(value);
    ui.fullscreen.textContent = value ? DOCUMENT_TEXTS.cancel : DOCUMENT_TEXTS.fullscreen;
    void render();
  };

  const on = (target: HTMLElement, type: string, handler: (event: Event) => void) =>
    target.addEventListener(type, handler, { signal: listeners.signal });
  const onButton = (button: HTMLButtonElement, action: () => void) =>
    on(button, 'click', (event) => {
      event.stopPropagation();
      action();
    });
  onButton(ui.previous, () => goToPage(page - 1));
  onButton(ui.next, () => goToPage(page + 1));
  onButton(ui.zoomOut, () => zoomBy(-1));
  onButton(ui.zoomIn, () => zoomBy(1));
  onButton(ui.fullscreen, () => setFullscreen(!ui.stage.classList.contains('fullscreen')));
  const keys: Record<string, () => void> = {
    ArrowLeft: () => goToPage(page - 1),
    PageUp: () => goToPage(page - 1),
    ArrowRight: () => goToPage(page + 1),
    PageDown: () => goToPage(page + 1),
    '+': () => zoomBy(1),
    '=': () => zoomBy(1),
    '-': () => zoomBy(-1),
  };
  on(ui.stage, 'keydown', (event) => {
    const key = event as KeyboardEvent;
    const action = key.altKey || key.ctrlKey || key.metaKey ? undefined : keys[key.key];
    if (!action || !pdf) return;
    // The page's keys are the document's here, not the tour's.
    key.preventDefault();
    key.stopPropagation();
    action();
  });
  const resizeObserver = new ResizeObserver(() => {
    if (pdf && Math.abs(pageWidth() / zoom - renderedWidth) > 1) void render();
  });
  resizeObserver.observe(ui.pages);

  /** The browser's own viewer, for what pdf.js cannot show here. */
  const showInFrame = () => {
    const frame = createElement('iframe', 'document-frame');
    frame.title = DOCUMENT_TEXTS.frameTitle;
    frame.src = frameAddress(options.url, options.startPage);
    ui.toolbar.hidden = true;
    ui.pages.replaceChildren(frame);
    ui.stage.classList.add('document-stage-frame');
  };

  const open = async () => {
    const library = getPdfjs();
    if (!library) return showInFrame();
    try {
      const pdfjs = await library;
      if (disposed) return;
      const opened = await pdfjs.getDocument(buildPdfSource(options.url)).promise;
      if (disposed) return void opened.loadingTask.destroy();
      pdf = opened;
    } catch (error) {
      if (disposed) return;
      console.warn('pdf.js could not open the document; the browser shows it instead', error);
      return showInFrame();
    }
    page = startPageNumber(options.startPage, pdf.numPages);
    ui.toolbar.hidden = false;
    updateControls();
    await render();
  };
  void open();

  return {
    dispose() {
      if (disposed) return;
      disposed = true;
      listeners.abort();
      resizeObserver.disconnect();
      void pdf?.loadingTask.destroy();
      if (ui.stage.classList.contains('fullscreen')) options.setPanelFullscreen?.(false);
      ui.stage.remove();
    },
  };
}
