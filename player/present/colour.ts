// Colour rules shared by the tour's interface and its hotspots: relative luminance of a hex colour and
// the readable text colour on it.

function linearChannel(value: number): number {
  const c = value / 255;
  return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
}

/** Relative luminance (0…1) of a `#rrggbb` colour, or null for anything else. */
export function relativeLuminance(colour: unknown): number | null {
  const match = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(typeof colour === 'string' ? colour.trim() : '');
  if (!match) return null;
  const [r, g, b] = [match[1]!, match[2]!, match[3]!].map((hex) => linearChannel(parseInt(hex, 16)));
  return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
}

/** "#111111" on light colours (relative luminance above 0.36), "#ffffff" on dark ones. */
export function readableTextOn(colour: unknown): string {
  const luminance = relativeLuminance(colour);
  if (luminance === null) return '#111111';
  return luminance > 0.36 ? '#111111' : '#ffffff';
}
