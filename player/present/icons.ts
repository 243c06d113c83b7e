// Marker icon markup: a line icon from the marker icon table in its own 24×24 `svg`.

/** Marker icon name → inner SVG markup (the table the player document carries). */
export type IconBodies = Readonly<Record<string, string>>;

/** A marker icon in its own 24×24 `svg` (a name without a body shows the info icon). */
export function iconSvg(bodies: IconBodies, name: string, stroke = 'currentColor'): string {
  const body = bodies[name] ?? bodies.info ?? '';
  return (
    `<svg viewBox="0 0 24 24" fill="none" stroke="${stroke.replace(/"/g, '')}" stroke-width="2.4" ` +
    `stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${body}</svg>`
  );
}

/** The icon drawn white on a 256 px marker picture, as an image address. */
export function markerIconImageUrl(bodies: IconBodies, name: string): string {
  const svg = iconSvg(bodies, name, '#ffffff').replace('<svg ', '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" ');
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}
