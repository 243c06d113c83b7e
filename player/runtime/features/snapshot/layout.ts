// The snapshot picture's name and the strip under the view: its height, accent bar and caption, all
// in whole pixels of the captured canvas.

const NAME_FORBIDDEN = /[\\/:*?"<>|]+/g;

/** "Tour - Scene.jpg" without the characters file systems refuse, at most 80 characters before ".jpg". */
export function snapshotFileName(projectName: unknown, sceneName: unknown): string {
  const parts = [projectName, sceneName].filter((part): part is string => typeof part === 'string' && part.trim() !== '');
  const base = (parts.length > 0 ? parts.join(' - ') : 'tour').replace(NAME_FORBIDDEN, '').replace(/\s+/g, ' ').trim().slice(0, 80);
  return `${base}.jpg`;
}

export interface SnapshotStrip {
  /** Height of the strip below the view. */
  height: number;
  /** Width of the accent bar at its left edge. */
  barWidth: number;
  fontSize: number;
  /** Where the caption starts. */
  textX: number;
}

export function snapshotStrip(viewHeight: number): SnapshotStrip {
  const height = Math.max(44, Math.round(0.07 * viewHeight));
  return { height, barWidth: Math.max(6, Math.round(0.12 * height)), fontSize: Math.round(0.36 * height), textX: Math.round(0.5 * height) };
}
