// The page hooks of the multi-visitor plug-in: reading and setting the view, callbacks run at the end
// of every frame, and the state of the in-world panel's attachment (turn, zoom, pulled apart, full
// screen), read and set through the panel's own service.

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
  // The in-world panel's attachment, when one is shown; every hook does nothing without one.
  const panel = () => core.services.get('vrPanelSync')?.();
  page.__vrSyncVrPanelHooks = {
    getState: () => panel()?.getState() ?? null,
    setRotation: (x: unknown, y: unknown) => panel()?.setRotation(x, y),
    setZoom: (target: unknown) => panel()?.setZoom(target),
    setExploded: (value: unknown) => panel()?.setExploded(value),
    setFullscreen: (value: unknown) => panel()?.setFullscreen(value),
  };
}
