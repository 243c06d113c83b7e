// Angles in degrees, as the player and the editor turn and write them.

/** ((value + 180) mod 360 + 360) mod 360 − 180: any angle into −180…180. */
export function wrapDegrees(value: number): number {
  return ((((value + 180) % 360) + 360) % 360) - 180;
}
