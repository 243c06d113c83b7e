// Fitting text into the in-world cards drawn on canvases: lines filled greedily at white space, a
// limit on the lines, and "…" where the text had to stop. Measuring is left to the caller (a canvas
// context with its font set), so the rules run without a page.

/** Measures a text's width in the font in use. */
export type MeasureText = (text: string) => number;

const ELLIPSIS = '…';

/** The text shortened character by character until it plus "…" fits (or nothing is left), with "…". */
export function shortenWithEllipsis(measure: MeasureText, text: string, maxWidth: number): string {
  let end = text.length;
  while (end > 0 && measure(`${text.slice(0, end).trimEnd()}${ELLIPSIS}`) > maxWidth) end -= 1;
  return `${text.slice(0, end).trimEnd()}${ELLIPSIS}`;
}

/** The text as it fits on one line: whole when it fits, else shortened with "…". */
export function fitLine(measure: MeasureText, text: string, maxWidth: number): string {
  return measure(text) <= maxWidth ? text : shortenWithEllipsis(measure, text, maxWidth);
}

/** Words filled greedily into lines of at most `maxWidth` (a word wider than that takes a line alone). */
function greedyLines(measure: MeasureText, words: readonly string[], maxWidth: number): string[] {
  const lines: string[] = [];
  let line = '';
  for (const word of words) {
    const candidate = line ? `${line} ${word}` : word;
    if (line && measure(candidate) > maxWidth) {
      lines.push(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  if (line) lines.push(line);
  return lines;
}

/**
 * A body text in at most `maxLines` lines; when words remain after the last line, that line is
 * shortened until it plus "…" fits, and gets "…".
 */
export function wrapCanvasText(measure: MeasureText, text: string, maxWidth: number, maxLines: number): string[] {
  const lines = greedyLines(measure, text.split(/\s+/).filter(Boolean), maxWidth);
  if (lines.length <= maxLines) return lines;
  const kept = lines.slice(0, Math.max(0, maxLines));
  if (kept.length > 0) kept[kept.length - 1] = shortenWithEllipsis(measure, kept[kept.length - 1]!, maxWidth);
  return kept;
}

/** A title: the body rule, and any line still too wide (one long word) shortened with "…". */
export function fitTitleLines(measure: MeasureText, text: string, maxWidth: number, maxLines: number): string[] {
  return wrapCanvasText(measure, text, maxWidth, maxLines).map((line) => fitLine(measure, line, maxWidth));
}
