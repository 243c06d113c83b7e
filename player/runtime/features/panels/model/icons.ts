// The model stage's icons (Lucide line icons in the current text colour).

import { Box, Minus, Plus } from 'lucide';
import { iconBody, wrapIconBody, type LucideIconNode } from '../../../../generator/iconMarkup.ts';

const icon = (node: LucideIconNode, size: number): string => wrapIconBody(iconBody(node), { strokeWidth: 2.2, size });

export const modelIcons = {
  object: icon(Box, 16),
  zoomIn: icon(Plus, 18),
  zoomOut: icon(Minus, 18),
} as const;
