// Looking around by moving the phone (device orientation), behind the `#motionToggle` button.

import { byId } from '../../core/dom.ts';
import { clamp, deviceLookDirection, PITCH_LIMIT } from '../../core/math.ts';
import { core, runtimeFlags, view } from '../../core/state.ts';
import { storeFlag } from '../../core/storage.ts';
import { updateCamera } from '../../core/viewer.ts';
import { isDragging } from '../input/input.ts';
import { showTourToast } from '../../core/toast.ts';
import { viewerSettings } from '../../core/settings.ts';

export const MOTION_FLAG = 'vrTourMotionActive';

const motion = { active: false, yawOffset: null as number | null };

export function isMotionActive(): boolean {
  return motion.active;
}

/** Re-anchors the next sensor reading on the current view. */
export function forgetMotionOffset(): void {
  motion.yawOffset = null;
}

function screenAngle(): number {
  const angle = screen.orientation?.angle;
  if (typeof angle === 'number') return angle;
  const legacy = (window as unknown as { orientation?: number }).orientation;
  return typeof legacy === 'number' ? legacy : 0;
}

function onOrientation(event: DeviceOrientationEvent): void {
  if (!motion.active || !core.THREE || event.alpha === null || isDragging()) return;
  const look = deviceLookDirection(event.alpha, event.beta ?? 0, event.gamma ?? 0, screenAngle());
  if (motion.yawOffset === null) motion.yawOffset = view.yaw - look.yaw;
  view.yaw = look.yaw + motion.yawOffset;
  view.pitch = clamp(look.pitch, -PITCH_LIMIT, PITCH_LIMIT);
  updateCamera();
}

export function setMotionActive(active: boolean): void {
  motion.active = active;
  storeFlag(MOTION_FLAG, active);
  forgetMotionOffset();
  const button = byId('motionToggle');
  button?.classList.toggle('active', active);
  button?.setAttribute('aria-pressed', active ? 'true' : 'false');
  if (active) window.addEventListener('deviceorientation', onOrientation);
  else window.removeEventListener('deviceorientation', onOrientation);
}

type PermissionRequester = { requestPermission?: () => Promise<string> };

async function toggleMotion(): Promise<void> {
  if (motion.active) {
    setMotionActive(false);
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
      showTourToast('Motion access was not allowed - you can still swipe to look around');
      return;
    }
  }
  setMotionActive(true);
  showTourToast('Move your phone to look around');
}

export function setUpMotion(): void {
  const button = byId('motionToggle');
  if (!button) return;
  const supported = 'DeviceOrientationEvent' in window && runtimeFlags.coarsePointer;
  const allowed = viewerSettings().buttons?.motion !== false;
  button.hidden = !(supported && allowed);
  button.addEventListener('click', () => void toggleMotion());
}
