// The in-world VR hotspot panel — seam. Outside VR nothing is shown; `showVrWorldPanel` falls back to
// the flat information panel so activation always does something visible.

import type { Hotspot } from '../../document/index.ts';
import { showPanel } from './panels.ts';

export function hideVrWorldPanel(): void {}

export async function showVrWorldPanel(hotspot: Hotspot): Promise<void> {
  showPanel(hotspot);
}
