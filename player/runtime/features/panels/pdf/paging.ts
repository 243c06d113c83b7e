// The document viewer's page and zoom rules, free of the page: which page a request lands on, how far
// zoom goes, and the counter text.

export const ZOOM = { min: 0.4, max: 3, step: 0.3 } as const;

/** The page (counted from 1) a start page asks for: rounded and kept within the document. */
export function startPageNumber(startPage: number | undefined, pageCount: number): number {
  const wanted = typeof startPage === 'number' && Number.isFinite(startPage) ? Math.round(startPage) : 1;
  return clampPage(wanted, pageCount);
}

export function clampPage(page: number, pageCount: number): number {
  return Math.min(Math.max(1, pageCount), Math.max(1, page));
}

/** The zoom after one step in or out (−1 or +1), kept within its range. */
export function steppedZoom(zoom: number, direction: -1 | 1): number {
  const next = Math.round((zoom + direction * ZOOM.step) * 100) / 100;
  return Math.min(ZOOM.max, Math.max(ZOOM.min, next));
}

export function pageCounterText(page: number, pageCount: number): string {
  return `${page} / ${pageCount}`;
}

export function zoomText(zoom: number): string {
  return `${Math.round(zoom * 100)}%`;
}

/** The address the browser's own viewer opens: with `#page=` when the start page is beyond the first. */
export function frameAddress(source: string, startPage: number | undefined): string {
  return typeof startPage === 'number' && startPage > 1 && Number.isFinite(startPage) ? `${source}#page=${Math.round(startPage)}` : source;
}
