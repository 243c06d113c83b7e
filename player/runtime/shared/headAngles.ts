// Head and direction angles shared by the in-world interfaces: the head's yaw and pitch from its
// forward vector, a direction from yaw and pitch, the forward direction flattened to eye level, the
// angle between two directions and the shortest turn between two yaws. Degrees, yaw clockwise from −Z
// seen from above, pitch up.

export interface Vec3 {
  x: number;
  y: number;
  z: number;
}

const RAD = Math.PI / 180;

/** Head yaw and pitch (degrees) of a forward direction. */
export function headAngles(forward: Vec3): { yaw: number; pitch: number } {
  return {
    yaw: Math.atan2(forward.x, 0 - forward.z) / RAD,
    pitch: Math.asin(Math.max(-1, Math.min(1, forward.y))) / RAD,
  };
}

/** The unit direction of a yaw and pitch (degrees). */
export function directionOf(yaw: number, pitch: number): Vec3 {
  const cp = Math.cos(pitch * RAD);
  return { x: cp * Math.sin(yaw * RAD), y: Math.sin(pitch * RAD), z: -cp * Math.cos(yaw * RAD) };
}

/**
 * The forward direction laid flat (straight ahead at eye height, whatever the head's tilt), as a unit
 * vector; straight ahead (0, 0, −1) when looking straight up or down.
 */
export function flatForward(forward: Vec3): Vec3 {
  const length = Math.hypot(forward.x, forward.z);
  if (length < 1e-6) return { x: 0, y: 0, z: -1 };
  return { x: forward.x / length, y: 0, z: forward.z / length };
}

/** The angle (radians) between two unit directions. */
export function angleBetween(a: Vec3, b: Vec3): number {
  return Math.acos(Math.max(-1, Math.min(1, a.x * b.x + a.y * b.y + a.z * b.z)));
}

/** The shortest turn from one yaw to another, in [−180, 180) degrees. */
export function shortestYawDelta(fromYaw: number, toYaw: number): number {
  return ((((toYaw - fromYaw) % 360) + 540) % 360) - 180;
}

