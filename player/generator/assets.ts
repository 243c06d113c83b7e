// Asset rules of the player document and of the package's project file: packaged file names, the
// player-ready project and the export-ready project.

import { contactBarEntries, type Hotspot, type TourArea, type TourAsset, type TourDocument, type TourScene, type ViewState } from '../../document/index.ts';

const FORBIDDEN_NAME_CHARACTERS = /[<>:"/\\|?*]/g;

const EXTENSION_BY_MEDIA_TYPE: Readonly<Record<string, string>> = {
  'image/jpeg': 'jpg',
  'image/png': 'png',
  'image/webp': 'webp',
  'image/gif': 'gif',
  'image/svg+xml': 'svg',
  'video/mp4': 'mp4',
  'video/webm': 'webm',
  'audio/mpeg': 'mp3',
  'audio/wav': 'wav',
  'audio/ogg': 'ogg',
  'application/pdf': 'pdf',
  'model/gltf-binary': 'glb',
};

const KNOWN_EXTENSIONS = new Set([
  'jpg', 'png', 'webp', 'gif', 'svg', 'mp4', 'webm', 'mp3', 'wav', 'ogg', 'pdf', 'glb', 'jpeg', 'gltf', 'mov',
  'm4a', 'aac',
]);

type AssetLike = Pick<TourAsset, 'id' | 'name' | 'relativePath'> & Partial<TourAsset>;

function mediaTypeOf(asset: AssetLike): string {
  if (asset.mimeType) return asset.mimeType;
  const match = /^data:([^;,]*)/i.exec(asset.dataUrl ?? '');
  return match?.[1] ?? '';
}

/** The file name an asset with inline data or a local file gets inside the package's `assets/` folder. */
export function packagedAssetFileName(asset: AssetLike): string {
  const safeName = String(asset.name ?? '').trim().replace(FORBIDDEN_NAME_CHARACTERS, '-') || `${asset.id}.bin`;
  const base = `${asset.id}-${safeName}`;
  const pathExtension = /\.([A-Za-z0-9]{1,5})$/.exec(asset.relativePath ?? '')?.[1]?.toLowerCase();
  const mediaType = mediaTypeOf(asset).split(';')[0]!.trim().toLowerCase();
  const extension = pathExtension ?? EXTENSION_BY_MEDIA_TYPE[mediaType];
  const baseExtension = /\.([^.]+)$/.exec(base)?.[1]?.toLowerCase();
  if (extension && !(baseExtension && KNOWN_EXTENSIONS.has(baseExtension))) return `${base}.${extension}`;
  return base;
}

function hasPackagedFile(asset: Partial<TourAsset> | undefined): boolean {
  return Boolean(asset && (asset.dataUrl || asset.filePath));
}

/** The asset as it stands in a package: no in-memory fields, packaged files under `assets/`. */
function packagedAsset(asset: TourAsset): TourAsset {
  const { dataUrl: _dataUrl, objectUrl: _objectUrl, filePath: _filePath, ...rest } = asset;
  if (hasPackagedFile(asset)) return { ...rest, relativePath: `assets/${packagedAssetFileName(asset)}` };
  return rest;
}

function defaultedAreas(areas: TourArea[] | undefined): TourArea[] {
  return Array.isArray(areas) && areas.length > 0 ? areas : [{ id: 'area-general', name: 'General' }];
}

/** Shared by both transforms: packaged assets, default area, no publishing record, no assistant key. */
function packagedCopy(project: TourDocument): TourDocument {
  const { publish: _publish, ...rest } = project;
  const copy: TourDocument = {
    ...rest,
    areas: defaultedAreas(project.areas),
    assets: (project.assets ?? []).map(packagedAsset),
  };
  if (project.aiBot && 'apiKey' in project.aiBot) {
    const { apiKey: _apiKey, ...aiBot } = project.aiBot;
    copy.aiBot = aiBot as TourDocument['aiBot'];
  }
  return copy;
}

/** The project written into the player document. */
export function playerReadyProject(project: TourDocument): TourDocument {
  return packagedCopy(project);
}

function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

function clampedView(view: ViewState): ViewState {
  return {
    ...view,
    yaw: clamp(view.yaw, -180, 180),
    pitch: clamp(view.pitch, -75, 75),
    fov: clamp(view.fov, 38, 95),
  };
}

/** The project written as the package's project file. */
export function exportReadyProject(project: TourDocument): TourDocument {
  const copy = packagedCopy(project);
  const originalAssets = new Map((project.assets ?? []).map((asset) => [asset.id, asset] as const));
  const scenes = project.scenes ?? [];
  const withFiles = scenes.filter((scene) => hasPackagedFile(originalAssets.get(scene.panoramaAssetId)));
  const kept = withFiles.length > 0 ? withFiles : scenes;
  const keptIds = new Set(kept.map((scene) => scene.id));

  copy.scenes = kept.map((scene): TourScene => {
    const next: TourScene = {
      ...scene,
      hotspots: (scene.hotspots ?? []).filter(
        (hotspot: Hotspot) => hotspot.type !== 'navigation' || keptIds.has(hotspot.targetSceneId),
      ),
    };
    if (scene.initialView) next.initialView = clampedView(scene.initialView);
    return next;
  });

  if (project.guidedTour) {
    copy.guidedTour = {
      ...project.guidedTour,
      stops: (project.guidedTour.stops ?? []).filter((stop) => keptIds.has(stop.sceneId)),
    };
  }

  const settings = { ...(project.settings ?? {}) };
  if (kept.length > 0 && !(settings.startSceneId && keptIds.has(settings.startSceneId))) {
    settings.startSceneId = kept[0]!.id;
  }
  copy.settings = settings;
  return copy;
}

/** True when any hotspot of any scene is a document (PDF) hotspot. */
export function hasDocumentHotspot(project: Pick<TourDocument, 'scenes'>): boolean {
  return (project.scenes ?? []).some((scene) => (scene.hotspots ?? []).some((hotspot) => hotspot.type === 'document'));
}

/** True when the tour shows a PDF somewhere: a document hotspot, or the contact rail's brochure. */
export function needsPdfViewer(project: Pick<TourDocument, 'scenes' | 'assets' | 'settings' | 'viewer'>): boolean {
  if (hasDocumentHotspot(project)) return true;
  const contact = project.viewer?.contact;
  return contact?.enabled === true && contactBarEntries(contact, project).some((entry) => entry.kind === 'brochure');
}
