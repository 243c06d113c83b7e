// Where the information panel stands: in the middle of the tour, unless it would cover the marker that
// opened it and there is room beside that marker (above, below, right or left, in that order).

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** Space kept between the panel and the marker, and between the panel and the tour's edges. */
export const PANEL_GAP = 12;

const overlaps = (a: Rect, b: Rect) => a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;

const clampTo = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

/**
 * The shift (in pixels) from the centred panel `panel` to a place beside `anchor` within `bounds`; none
 * when the centred panel leaves the anchor free or no side has room.
 */
export function panelShift(panel: Rect, anchor: Rect | null, bounds: Rect): { x: number; y: number } {
  if (!anchor || !overlaps(panel, anchor)) return { x: 0, y: 0 };
  const minLeft = bounds.left + PANEL_GAP;
  const maxLeft = bounds.left + bounds.width - PANEL_GAP - panel.width;
  const minTop = bounds.top + PANEL_GAP;
  const maxTop = bounds.top + bounds.height - PANEL_GAP - panel.height;
  const besideLeft = clampTo(panel.left, minLeft, maxLeft);
  const besideTop = clampTo(panel.top, minTop, maxTop);
  const candidates: Array<{ left: number; top: number }> = [
    { left: besideLeft, top: anchor.top - PANEL_GAP - panel.height },
    { left: besideLeft, top: anchor.top + anchor.height + PANEL_GAP },
    { left: anchor.left + anchor.width + PANEL_GAP, top: besideTop },
    { left: anchor.left - PANEL_GAP - panel.width, top: besideTop },
  ];
  const fits = candidates.find(({ left, top }) => left >= minLeft - 0.5 && left <= maxLeft + 0.5 && top >= minTop - 0.5 && top <= maxTop + 0.5);
  return fits ? { x: fits.left - panel.left, y: fits.top - panel.top } : { x: 0, y: 0 };
}
