// The page hooks of the multi-visitor plug-in: reading and setting the view, callbacks run at the end
// of every frame, and the VR world panel's model (none is shown in VR yet, so its state is always none
// and its setters change nothing).

import type { PlayerCore } from '../../core/index.ts';
import { clamp, MAX_FOV, MIN_FOV } from '../../core/math.ts';

export function installVrSync(core: PlayerCore): void {
  const { view } = core;
  const page = window as unknown as Record<string, unknown>;
  const frameCallbacks: unknown[] = [];
  page.__vrSyncViewHooks = {
    getView: () => ({ yaw: view.yaw, pitch: view.pitch, fov: view.fov }),
    // Each value that is not a finite number is left as it is.
    setView: (next: { yaw?: unknown; pitch?: unknown; fov?: unknown } | null | undefined) => {
      core.events.emit('visitorInput', { kind: 'remote' });
      const fov = Number.isFinite(next?.fov) ? clamp(next!.fov as number, MIN_FOV, MAX_FOV) : undefined;
      view.set({ yaw: next?.yaw, pitch: next?.pitch, fov });
    },
  };
  page.__vrSyncFrameCallbacks = frameCallbacks;
  core.frame.add('plugins', () => {
    const callbacks = page.__vrSyncFrameCallbacks;
    if (!Array.isArray(callbacks)) return;
    for (const callback of [...callbacks]) {
      if (typeof callback !== 'function') continue;
      try {
        callback();
      } catch (error) {
        console.error(error);
      }
    }
  });
  page.__vrSyncVrPanelHooks = {
    getState: () => null,
    setRotation: (_x: unknown, _y: unknown) => undefined,
    setZoom: (_target: unknown) => undefined,
    setExploded: (_value: unknown) => undefined,
    setFullscreen: (_value: unknown) => undefined,
  };
}
