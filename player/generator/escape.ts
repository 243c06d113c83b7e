// Text escaping for the player document: HTML text and attribute values, and JSON that may stand
// inside an inline script element.

/** Escapes text for HTML content and attribute values. `&` goes first so nothing is escaped twice. */
export function escapeHtml(text: string): string {
  return String(text)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

/**
 * Compact JSON that is safe inside an HTML script element and in any script context: `<`, `>` and `&`
 * become unicode escapes (so no closing tag or comment opener can appear), and the line separators
 * U+2028 and U+2029 are escaped for older script parsers. The result is still valid JSON.
 */
export function jsonForInlineScript(value: unknown): string {
  const json = JSON.stringify(value) ?? 'null';
  return json
    .replace(/</g, '\\u003c')
    .replace(/>/g, '\\u003e')
    .replace(/&/g, '\\u0026')
    .replace(/\u2028/g, '\\u2028')
    .replace(/\u2029/g, '\\u2029');
}

/**
 * Indents a block of text for the document: CR LF becomes LF, trailing white space of the whole text
 * is stripped, and every non-empty line gains four spaces (empty lines stay empty).
 */
export function indentBlock(text: string): string {
  return text
    .replace(/\r\n/g, '\n')
    .replace(/\s+$/, '')
    .split('\n')
    .map((line) => (line.length > 0 ? `    ${line}` : line))
    .join('\n');
}
