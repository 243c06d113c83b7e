// Identifiers: a kind prefix, a dash and a random UUID (version 4, lower case). Ids are opaque: nothing
// parses them, and documents made elsewhere may use plain readable ids such as `scene-lobby`.

/** The id of the implicit area every reader uses when a document has no areas. */
export const GENERAL_AREA_ID = 'area-general';
/** The name of the implicit area. */
export const GENERAL_AREA_NAME = 'General';

export type EntityIdPrefix =
  | 'project'
  | 'area'
  | 'scene'
  | 'hotspot'
  | 'floorplan'
  | 'floorplan-marker'
  | 'stop'
  | 'preset'
  | 'asset-panorama'
  | 'asset-image'
  | 'asset-video'
  | 'asset-audio'
  | 'asset-document'
  | 'asset-object'
  | 'asset-floorplan';

function randomUuid(): string {
  const c = (globalThis as { crypto?: { randomUUID?: () => string } }).crypto;
  if (c && typeof c.randomUUID === 'function') {
    try {
      return c.randomUUID();
    } catch {
      // randomUUID exists only in secure contexts in some browsers; fall through.
    }
  }
  // No UUID source: a random base-36 string of about eleven characters.
  return Math.random().toString(36).slice(2, 13).padEnd(11, '0');
}

/** The prefix, a dash and a fresh UUID. */
export function newEntityId(prefix: EntityIdPrefix | string): string {
  return `${prefix}-${randomUuid()}`;
}

/** The fixed id of the placeholder panorama made for a scene at export. */
export function generatedPanoramaAssetId(sceneId: string): string {
  return `asset-panorama-generated-${sceneId}`;
}

/** The fixed ids of the lighter copies of a panorama made at export. */
export function lightPanoramaAssetId(panoramaAssetId: string): string {
  return `${panoramaAssetId}-light`;
}
export function previewPanoramaAssetId(panoramaAssetId: string): string {
  return `${panoramaAssetId}-preview`;
}

/** Now as an ISO 8601 UTC timestamp with milliseconds. */
export function nowTimestamp(): string {
  return new Date().toISOString();
}
