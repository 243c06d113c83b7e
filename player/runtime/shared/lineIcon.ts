// A Lucide line icon as inline SVG markup in the current text colour, the look of the tour's buttons.

import { iconBody, wrapIconBody, type LucideIconNode } from '../../generator/iconMarkup.ts';

export function lineIcon(node: LucideIconNode, fill?: string): string {
  return wrapIconBody(iconBody(node), { strokeWidth: 2.2, size: 20, fill });
}
