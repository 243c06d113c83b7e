// The in-world VR hotspot panel — seam. Outside VR nothing is shown; `showVrWorldPanel` falls back to
// the flat information panel so activation always does something visible.

import type { Hotspot } from '../../../../document/index.ts';
import { showPanel } from '../panels/panels.ts';

export function hideVrWorldPanel(): void {}

export async function showVrWorldPanel(hotspot: Hotspot): Promise<void> {
  showPanel(hotspot);
}

/**
 * The model hooks of the VR world panel offered to the multi-visitor plug-in. No model is shown in VR
 * yet, so the state is always none and the setters change nothing.
 */
export function installVrPanelHooks(): void {
  (window as unknown as Record<string, unknown>).__vrSyncVrPanelHooks = {
    getState: () => null,
    setRotation: (_x: unknown, _y: unknown) => undefined,
    setZoom: (_target: unknown) => undefined,
    setExploded: (_value: unknown) => undefined,
    setFullscreen: (_value: unknown) => undefined,
  };
}
