// The description markup shared by the editor's preview and the player: paragraphs at blank lines,
// `-`/`•` bullet blocks, **bold**, *italic* and [label](address) links. Authored text is always escaped;
// only the markup above produces tags, and only safe addresses become links.

import { safeLinkUrl } from './links.ts';

/** Escapes `&`, `<`, `>` and `"` (the apostrophe is left as it is). */
export function escapeRichText(text: unknown): string {
  return String(text ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

const LINK = /\[([^\]]+)\]\(([^)\s]+)\)/g;
const BOLD = /\*\*([^*]+)\*\*/g;
const ITALIC = /(^|[^*])\*([^\s*][^*]*)\*/g;
const BULLET_LINE = /^\s*[-•]\s+/;
// Link addresses are parked behind NUL-delimited placeholders while bold and italic run, so that a
// star inside an address cannot turn into markup inside the attribute. Authored NULs become U+FFFD
// (as an HTML parser would treat them anyway), so a placeholder cannot be forged.
const PLACEHOLDER = /\u0000(\d+)\u0000/g;

/** One line of rich text as HTML. */
export function richInline(text: unknown): string {
  const hrefs: string[] = [];
  let html = escapeRichText(String(text ?? '').replace(/\u0000/g, '\uFFFD'));
  html = html.replace(LINK, (_match, label: string, address: string) => {
    const url = safeLinkUrl(address.replace(/&amp;/g, '&'));
    if (!url) return label;
    hrefs.push(escapeRichText(url));
    return `<a href="\u0000${hrefs.length - 1}\u0000" target="_blank" rel="noopener noreferrer">${label}</a>`;
  });
  html = html.replace(BOLD, '<strong>$1</strong>');
  html = html.replace(ITALIC, '$1<em>$2</em>');
  return html.replace(PLACEHOLDER, (_m, index: string) => hrefs[Number(index)] ?? '');
}

function richBlocks(text: unknown): string[][] {
  const source = String(text ?? '').replace(/\r\n/g, '\n');
  return source
    .split(/\n{2,}/)
    .map((block) => block.split('\n').filter((line) => line.trim() !== ''))
    .filter((lines) => lines.length > 0);
}

/** A whole description as HTML: `<p>` paragraphs (lines joined by `<br>`) and `<ul>` bullet lists. */
export function richTextToHtml(text: unknown): string {
  return richBlocks(text)
    .map((lines) => {
      if (lines.every((line) => BULLET_LINE.test(line))) {
        return `<ul>${lines.map((line) => `<li>${richInline(line.replace(BULLET_LINE, ''))}</li>`).join('')}</ul>`;
      }
      return `<p>${lines.map((line) => richInline(line)).join('<br>')}</p>`;
    })
    .join('');
}

/** A description as plain text: links become their labels, bold and italic markers go, dashes become bullets. */
export function richTextToPlain(text: unknown): string {
  return String(text ?? '')
    .replace(/\r\n/g, '\n')
    .replace(LINK, '$1')
    .replace(BOLD, '$1')
    .replace(ITALIC, '$1$2')
    .replace(/^\s*-\s+/gm, '\u2022 ');
}
