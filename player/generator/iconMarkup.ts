// Turns Lucide icon nodes into SVG markup. Shared by the generator (the marker icon table and the
// document's header icons) and the player runtime (its interface icons).

export type IconAttributes = Record<string, string | number>;
export type IconNodeChild = readonly [tag: string, attrs: IconAttributes];
/** A Lucide icon node: ["svg", default attributes, children]. */
export type LucideIconNode = readonly [tag: string, attrs: IconAttributes, children?: IconNodeChild[]];

function escapeAttribute(value: string | number): string {
  return String(value).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

/**
 * The body of an icon: each element as an opening tag with its attributes in the icon set's order,
 * directly followed by its closing tag, with nothing between elements. `key` attributes are left out.
 */
export function iconBody(node: LucideIconNode): string {
  const children = node[2] ?? [];
  return children
    .map(([tag, attrs]) => {
      const attributes = Object.entries(attrs)
        .filter(([name]) => name !== 'key')
        .map(([name, value]) => ` ${name}="${escapeAttribute(value)}"`)
        .join('');
      return `<${tag}${attributes}></${tag}>`;
    })
    .join('');
}

export interface IconSvgOptions {
  stroke?: string;
  strokeWidth?: number;
  fill?: string;
  size?: number;
  className?: string;
}

/** Wraps an icon body in a 24×24 line-icon `svg` element, hidden from assistive technology. */
export function wrapIconBody(body: string, options: IconSvgOptions = {}): string {
  const size = options.size ?? 24;
  const cls = options.className ? ` class="${escapeAttribute(options.className)}"` : '';
  return (
    `<svg${cls} xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 24 24"` +
    ` fill="${escapeAttribute(options.fill ?? 'none')}" stroke="${escapeAttribute(options.stroke ?? 'currentColor')}"` +
    ` stroke-width="${options.strokeWidth ?? 2}" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">` +
    `${body}</svg>`
  );
}
