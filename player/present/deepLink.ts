// The address fragment `#scene=<id>&view=<yaw>,<pitch>,<fov>`: parsing at load and writing on every
// scene change and for the share button. Pure functions over the fragment text.

import { wrapDegrees } from './angles.ts';

export interface LinkedView {
  yaw: number;
  pitch: number;
  fov: number;
}

function fragmentBody(hash: string): string {
  return hash.startsWith('#') ? hash.slice(1) : hash;
}

/**
 * The value after `scene=` at the start of the fragment or after a `&`, up to the next `&`, decoded;
 * it counts only when `sceneExists` accepts it. Undecodable text counts as absent.
 */
export function sceneIdFromFragment(hash: string, sceneExists: (id: string) => boolean): string | null {
  const match = /(?:^|&)scene=([^&]*)/.exec(fragmentBody(hash));
  if (!match) return null;
  let id: string;
  try {
    id = decodeURIComponent(match[1]!);
  } catch {
    return null;
  }
  return sceneExists(id) ? id : null;
}

/** `view=` yaw `,` pitch, optionally `,` fov (unsigned; default 75); all finite, else none. */
export function viewFromFragment(hash: string): LinkedView | null {
  const match = /(?:^|&)view=([+-]?\d+(?:\.\d+)?|[+-]?\.\d+),([+-]?\d+(?:\.\d+)?|[+-]?\.\d+)(?:,(\d+(?:\.\d+)?|\.\d+))?(?:&|$)/.exec(
    fragmentBody(hash),
  );
  if (!match) return null;
  const yaw = Number(match[1]);
  const pitch = Number(match[2]);
  const fov = match[3] === undefined ? 75 : Number(match[3]);
  if (![yaw, pitch, fov].every(Number.isFinite)) return null;
  return { yaw, pitch, fov };
}

/** Shortest decimal form of a number rounded to `digits` decimals (10, not 10.0; −0 as 0). */
function shortDecimal(value: number, digits: number): string {
  const factor = 10 ** digits;
  const rounded = Math.round(value * factor) / factor;
  return String(Object.is(rounded, -0) ? 0 : rounded);
}

/** The fragment naming a scene (and, for sharing, the exact view). */
export function sceneFragment(sceneId: string, view?: LinkedView): string {
  let fragment = `#scene=${encodeURIComponent(sceneId)}`;
  if (view) {
    fragment += `&view=${shortDecimal(wrapDegrees(view.yaw), 1)},${shortDecimal(view.pitch, 1)},${shortDecimal(view.fov, 0)}`;
  }
  return fragment;
}

/** An address without its fragment. */
export function withoutFragment(href: string): string {
  const index = href.indexOf('#');
  return index < 0 ? href : href.slice(0, index);
}
