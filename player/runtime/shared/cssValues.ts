// Turning document values into CSS values that cannot break out of the declaration they are set in.

const HEX_COLOUR = /^#[0-9a-f]{6}$/i;

/** The colour when it is exactly `#rrggbb`, else the fallback. */
export function hexColourOr(value: unknown, fallback: string): string {
  return typeof value === 'string' && HEX_COLOUR.test(value) ? value : fallback;
}

/**
 * A CSS `url("…")` for an address. Quotes, backslashes and control characters are written as CSS
 * escapes, so no address can end the string or the value early.
 */
export function cssUrl(address: string): string {
  const escaped = address.replace(/["\\\u0000-\u001f\u007f]/g, (char) => `\\${char.charCodeAt(0).toString(16)} `);
  return `url("${escaped}")`;
}
