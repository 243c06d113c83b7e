// Looking around by moving the phone (device orientation), behind the `#motionToggle` button. Owns the
// `motion` mode.

import type { PlayerCore } from '../../core/index.ts';
import { byId } from '../../core/dom.ts';
import { deviceLookDirection } from '../../core/math.ts';
import { storeFlag } from '../../core/storage.ts';

export const MOTION_FLAG = 'vrTourMotionActive';

function screenAngle(): number {
  const angle = screen.orientation?.angle;
  if (typeof angle === 'number') return angle;
  const legacy = (window as unknown as { orientation?: number }).orientation;
  return typeof legacy === 'number' ? legacy : 0;
}

type PermissionRequester = { requestPermission?: () => Promise<string> };

export function installMotion(core: PlayerCore): void {
  const { view, modes, config } = core;
  const button = byId('motionToggle');
  if (!button) return;
  /** The yaw between the sensor and the view, fixed at the first reading after a re-anchor. */
  let yawOffset: number | null = null;

  const onOrientation = (event: DeviceOrientationEvent) => {
    if (!modes.is('motion') || !core.three.THREE || event.alpha === null || modes.is('dragging')) return;
    const look = deviceLookDirection(event.alpha, event.beta ?? 0, event.gamma ?? 0, screenAngle());
    if (yawOffset === null) yawOffset = view.yaw - look.yaw;
    view.set({ yaw: look.yaw + yawOffset, pitch: look.pitch });
  };

  const setActive = (active: boolean) => {
    modes.set('motion', active);
    storeFlag(MOTION_FLAG, active);
    yawOffset = null;
    button.classList.toggle('active', active);
    button.setAttribute('aria-pressed', active ? 'true' : 'false');
    if (active) window.addEventListener('deviceorientation', onOrientation);
    else window.removeEventListener('deviceorientation', onOrientation);
  };

  const toggle = async () => {
    if (modes.is('motion')) {
      setActive(false);
      return;
    }
    const requester = (window as unknown as { DeviceOrientationEvent?: PermissionRequester }).DeviceOrientationEvent;
    if (requester && typeof requester.requestPermission === 'function') {
      let granted = false;
      try {
        granted = (await requester.requestPermission()) === 'granted';
      } catch {
        granted = false;
      }
      if (!granted) {
        core.showToast('Motion access was not allowed - you can still swipe to look around');
        return;
      }
    }
    setActive(true);
    core.showToast('Move your phone to look around');
  };

  // Re-anchor on the current view after the visitor looked by hand or changed scenes.
  core.events.on('visitorInput', ({ kind }) => {
    if (kind === 'release') yawOffset = null;
  });
  core.events.on('sceneWillOpen', () => (yawOffset = null));
  // A guided tour turns the view itself.
  modes.watch('guidedTour', (playing) => {
    if (playing && modes.is('motion')) setActive(false);
  });

  const supported = 'DeviceOrientationEvent' in window && config.coarsePointer;
  button.hidden = !(supported && config.settings.buttons?.motion !== false);
  button.addEventListener('click', () => void toggle());
}
