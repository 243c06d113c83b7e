import { SAMPLE_PROJECT_PATH } from '../constants.ts';

/**
 * The recovery snapshot that belongs to a project file: the path with its final `.json` replaced by
 * `.recovery.json`. None for the sample path, for paths that are not `.json` files and for snapshots.
 */
export function recoveryPathFor(path: string): string | null {
  if (!path || path === SAMPLE_PROJECT_PATH) return null;
  const lower = path.toLowerCase();
  if (!lower.endsWith('.json') || lower.endsWith('.recovery.json')) return null;
  return `${path.slice(0, -'.json'.length)}.recovery.json`;
}

/** True when the snapshot was written after the project file (ISO texts compare as times). */
export function snapshotIsNewer(snapshotUpdatedAt: unknown, documentUpdatedAt: unknown): boolean {
  return String(snapshotUpdatedAt ?? '') > String(documentUpdatedAt ?? '');
}
