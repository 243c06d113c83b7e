// The import paths: each turns picked files into asset records (and, for 360° files, scenes) and
// applies them in one commit.

import type { TourAsset, TourDocument, TourScene } from '../model.ts';
import { getProjectAreas, newEntityId } from '../model.ts';
import type { Section } from '../constants.ts';
import type { EditResult } from '../operations/result.ts';
import { failureMessage } from '../platform/failures.ts';
import { plural } from '../words.ts';
import { edit } from '../operations/result.ts';
import { decodePicture, notAPictureMessage, panoramaShapeWarning } from './pictures.ts';
import type { PictureSize } from './pictures.ts';
import type { FileStore, ImportedFile } from './importFile.ts';
import type { ImportProgress } from './kinds.ts';

/** What an import needs of the editor: the open document, the status line, and where files are kept. */
export interface ImportTarget {
  getState(): { document: TourDocument };
  apply(result: EditResult | null): void;
  setStatus(message: string): void;
  setProgress(progress: ImportProgress | null): void;
  setSection(section: Section): void;
  readonly files: {
    /** The project folder files are stored in (the built-in sample first becomes a project of its own). */
    ensureProjectFolder(): Promise<string>;
    readonly persistence: FileStore;
  };
}
import { isHostFile } from './picked.ts';
import type { PickedFile } from './picked.ts';
import {
  LIBRARY_CHOICE_MESSAGE,
  PANORAMA_CHOICE_MESSAGE,
  FLOORPLAN_CHOICE_MESSAGE,
  MARKER_IMAGE_CHOICE_MESSAGE,
  CONTACT_GALLERY_CHOICE_MESSAGE,
  BROCHURE_CHOICE_MESSAGE,
  isBrochureFile,
  isContactPictureFile,
  baseName,
  isFloorplanFile,
  isPanoramaFile,
  mediaKindForFile,
} from './kinds.ts';

/** An asset record for a picked file and what storing it gave. */
export function assetRecord(
  id: string,
  kind: TourAsset['kind'],
  file: Pick<PickedFile, 'name' | 'type' | 'size'>,
  stored: ImportedFile,
  mimeType: string,
  objectUrl?: string,
): TourAsset {
  const asset: TourAsset = { id, name: file.name, kind, relativePath: stored.relativePath, mimeType, sizeBytes: stored.sizeBytes };
  if (objectUrl) asset.objectUrl = objectUrl;
  if (stored.filePath) asset.filePath = stored.filePath;
  if (stored.dataUrl) asset.dataUrl = stored.dataUrl;
  return asset;
}

/** Scenes for freshly imported 360° assets, appended in one new document. */
export function addPanoramaScenes(
  document: TourDocument,
  assets: TourAsset[],
  areaId?: string,
): { document: TourDocument; sceneIds: string[] } {
  const areas = getProjectAreas(document);
  const area = areaId && areas.some((a) => a.id === areaId) ? areaId : areas[0].id;
  const before = document.scenes.length;
  const scenes: TourScene[] = assets.map((asset, index) => ({
    id: newEntityId('scene'),
    name: baseName(asset.name) || `Scene ${before + index + 1}`,
    areaId: area,
    panoramaAssetId: asset.id,
    initialView: { yaw: 0, pitch: 0, fov: 75 },
    hotspots: [],
  }));
  const next: TourDocument = {
    ...document,
    areas: document.areas && document.areas.length > 0 ? document.areas : areas,
    assets: [...document.assets, ...assets],
    scenes: [...document.scenes, ...scenes],
  };
  if (!document.settings?.startSceneId && scenes.length > 0) {
    next.settings = { ...document.settings, startSceneId: scenes[0].id };
  }
  return { document: next, sceneIds: scenes.map((s) => s.id) };
}

export const panoramaImportMessage = (count: number) => `Imported ${count} ${plural(count, 'panorama')}`;

/** The page's own URL of a picked file: in memory, or, for a file the host copied, where it was stored. */
function objectUrlFor(file: PickedFile, stored: ImportedFile | null): string | undefined {
  if (isHostFile(file)) return stored?.url;
  try {
    return URL.createObjectURL(file);
  } catch {
    return undefined;
  }
}

/** What storing one picked file gave: the stored file (or the copy's failure) and its picture size. */
interface StoreOutcome {
  stored: ImportedFile | null;
  error: unknown;
  picture: PictureSize | null;
}

/**
 * Stores the files one after the other with the progress banner and calls `each` with every outcome.
 * Files that `isPicture` names are decoded by their bytes; one that does not decode is refused (no call)
 * and its message is answered. The page's own files are decoded before they are stored; a file the host
 * copied is decoded from where it was stored (the page never held its bytes). The built-in sample first
 * becomes a project of its own, so the files land in a real project folder.
 */
async function storeEach(
  session: ImportTarget,
  files: PickedFile[],
  label: string,
  idPrefix: string | ((file: PickedFile) => string),
  each: (file: PickedFile, id: string, outcome: StoreOutcome) => void,
  isPicture: (file: PickedFile) => boolean = () => false,
): Promise<{ refusals: string[] }> {
  const refusals: string[] = [];
  let projectPath: string | null = null;
  try {
    for (let i = 0; i < files.length; i += 1) {
      const progress = { verb: 'Importing', label, done: i + 1, total: files.length };
      session.setProgress(progress);
      const file = files[i];
      let picture: PictureSize | null = null;
      if (isPicture(file) && !isHostFile(file)) {
        try {
          picture = await decodePicture(file);
        } catch {
          refusals.push(notAPictureMessage(file.name));
          continue;
        }
      }
      if (projectPath === null) {
        try {
          projectPath = await session.files.ensureProjectFolder();
        } catch (error) {
          refusals.push(failureMessage(error, 'Could not create project folder', true));
          break;
        }
      }
      const id = newEntityId(typeof idPrefix === 'string' ? idPrefix : idPrefix(file));
      try {
        const stored = await session.files.persistence.storeFile(file, projectPath, `${id}-${file.name}`, (written) =>
          session.setProgress({ ...progress, bytes: { written, size: file.size } }),
        );
        if (isPicture(file) && isHostFile(file)) {
          picture = await decodePicture(stored.url ?? '').catch(() => null);
          if (!picture) {
            await session.files.persistence.discardFile(stored).catch(() => {});
            refusals.push(notAPictureMessage(file.name));
            continue;
          }
        }
        each(file, id, { stored, error: null, picture });
      } catch (error) {
        each(file, id, { stored: null, error, picture });
      }
    }
  } finally {
    session.setProgress(null);
  }
  return { refusals };
}

/** Reports every message after the import's own line, so the status line ends on the last problem. */
function reportAll(session: ImportTarget, messages: Array<string | null>): void {
  for (const message of messages) if (message) session.setStatus(message);
}

const isPictureFile = (file: PickedFile) => mediaKindForFile(file.name, file.type) === 'image';

/** 360° photos and videos: every file becomes an asset and a scene, in one commit. */
export async function importPanoramas(session: ImportTarget, picked: PickedFile[], areaId?: string): Promise<void> {
  const files = picked.filter(isPanoramaFile);
  if (files.length === 0) {
    session.setStatus(PANORAMA_CHOICE_MESSAGE);
    return;
  }
  const assets: TourAsset[] = [];
  const warnings: string[] = [];
  let failure: string | null = null;
  const isPhoto = (file: PickedFile) => file.type.startsWith('image/');
  const { refusals } = await storeEach(
    session,
    files,
    'panoramas',
    'asset-panorama',
    (file, id, { stored, error, picture }) => {
      if (picture) {
        const warning = panoramaShapeWarning(file.name, picture);
        if (warning) warnings.push(warning);
      }
      if (stored) {
        assets.push(assetRecord(id, 'panorama', file, stored, file.type, objectUrlFor(file, stored)));
      } else {
        // Keep the scene with an in-memory preview so the author sees what failed to copy.
        assets.push(assetRecord(id, 'panorama', file, { relativePath: `images/${file.name}`, sizeBytes: file.size }, file.type, objectUrlFor(file, stored)));
        failure = failure ?? failureMessage(error, 'Imported preview only; file copy failed', true);
      }
    },
    isPhoto,
  );
  if (assets.length > 0) {
    const { document, sceneIds } = addPanoramaScenes(session.getState().document, assets, areaId);
    session.apply(edit(document, panoramaImportMessage(assets.length), { sceneId: sceneIds[0] ?? null, hotspotId: null }));
  }
  reportAll(session, [...refusals, ...warnings, failure]);
}

/** "Add media" in the asset library: every usable file becomes a library asset, in one commit. */
export async function importLibraryMedia(session: ImportTarget, picked: PickedFile[]): Promise<void> {
  if (picked.length === 0) return;
  const usable = picked.filter((file) => mediaKindForFile(file.name, file.type) !== null);
  const skipped = picked.length - usable.length;
  if (usable.length === 0) {
    session.setStatus(LIBRARY_CHOICE_MESSAGE);
    return;
  }
  const assets: TourAsset[] = [];
  const failures: string[] = [];
  const kindOf = (file: PickedFile) => mediaKindForFile(file.name, file.type)!;
  const { refusals } = await storeEach(
    session,
    usable,
    'media',
    (file) => `asset-${kindOf(file)}`,
    (f, id, { stored, error }) => {
      if (stored) assets.push(assetRecord(id, kindOf(f), f, stored, f.type || 'application/octet-stream', objectUrlFor(f, stored)));
      else failures.push(failureMessage(error, `Could not import ${f.name}`, true));
    },
    isPictureFile,
  );
  if (assets.length > 0) {
    const doc = session.getState().document;
    let message = `Added ${assets.length} ${plural(assets.length, 'file')} to the library`;
    if (skipped > 0) message += ` (${skipped} unsupported ${plural(skipped, 'file')} skipped)`;
    session.apply(edit({ ...doc, assets: [...doc.assets, ...assets] }, message));
  }
  reportAll(session, [...refusals, failures[0] ?? null]);
}

/** A floor plan picture becomes a map on the Maps page. */
export async function importFloorplan(session: ImportTarget, picked: PickedFile[]): Promise<void> {
  const file = picked.find(isFloorplanFile);
  if (!file) {
    if (picked.length > 0) session.setStatus(FLOORPLAN_CHOICE_MESSAGE);
    return;
  }
  let asset: TourAsset | null = null;
  let failure: string | null = null;
  const { refusals } = await storeEach(
    session,
    [file],
    'floorplan',
    'asset-floorplan',
    (f, id, { stored, error }) => {
      if (stored) asset = assetRecord(id, 'floorplan', f, stored, f.type, objectUrlFor(f, stored));
      else {
        asset = assetRecord(id, 'floorplan', f, { relativePath: `images/${f.name}`, sizeBytes: f.size }, f.type, objectUrlFor(f, stored));
        failure = failureMessage(error, 'Imported floorplan preview only', true);
      }
    },
    () => true,
  );
  if (asset) {
    const stored: TourAsset = asset;
    const doc = session.getState().document;
    const floorplanId = newEntityId('floorplan');
    session.apply(
      edit(
        {
          ...doc,
          assets: [...doc.assets, stored],
          floorplans: [...doc.floorplans, { id: floorplanId, name: baseName(file.name) || 'Floorplan', assetId: stored.id, markers: [] }],
        },
        `Imported floorplan ${file.name}`,
        { floorplanId },
      ),
    );
    session.setSection('floorplans');
  }
  reportAll(session, [...refusals, failure]);
}

/** The single-file import paths whose asset the caller attaches (hotspot media, models, pictures). */
export interface SingleImportPath {
  label: string;
  idPrefix: string;
  kind: TourAsset['kind'];
  fallbackType: string;
  failure: string;
  /** The check of the picked file and the message when it fails (none: any file). */
  check?: { accepts: (file: PickedFile) => boolean; message: string };
}

export const hotspotMediaImport = (type: 'image' | 'video' | 'audio' | 'document' | 'object'): SingleImportPath => ({
  label: type,
  idPrefix: `asset-${type}`,
  kind: type,
  fallbackType: 'application/octet-stream',
  failure: 'Could not import media file',
});

export const modelImport: SingleImportPath = { ...hotspotMediaImport('object') };

export const pictureImport: SingleImportPath = {
  label: 'image',
  idPrefix: 'asset-image',
  kind: 'image',
  fallbackType: 'image/png',
  failure: 'Could not import image',
  check: { accepts: (file) => mediaKindForFile(file.name, file.type) === 'image', message: MARKER_IMAGE_CHOICE_MESSAGE },
};

export const musicImport: SingleImportPath = {
  label: 'audio',
  idPrefix: 'asset-audio',
  kind: 'audio',
  fallbackType: 'audio/mpeg',
  failure: 'Could not import audio file',
};

/**
 * Imports one picked file for a path whose result an operation attaches. Answers the asset, or null
 * after reporting why nothing was imported (the document is never changed here).
 */
export async function importSingleFile(session: ImportTarget, picked: PickedFile[], path: SingleImportPath): Promise<TourAsset | null> {
  const file = picked[0];
  if (!file) return null;
  if (path.check && !path.check.accepts(file)) {
    session.setStatus(path.check.message);
    return null;
  }
  let asset: TourAsset | null = null;
  let failure: string | null = null;
  const { refusals } = await storeEach(
    session,
    [file],
    path.label,
    path.idPrefix,
    (f, id, { stored, error }) => {
      if (stored) asset = assetRecord(id, path.kind, f, stored, f.type || path.fallbackType, objectUrlFor(f, stored));
      else failure = failureMessage(error, path.failure, true);
    },
    (f) => path.kind === 'image' && isPictureFile(f),
  );
  reportAll(session, [...refusals, failure]);
  return asset;
}

/** Background music: the asset becomes the tour's music. */
export async function importBackgroundMusic(session: ImportTarget, picked: PickedFile[]): Promise<void> {
  const asset = await importSingleFile(session, picked, musicImport);
  if (!asset) return;
  const doc = session.getState().document;
  session.apply(edit(
    { ...doc, assets: [...doc.assets, asset], viewer: { ...doc.viewer, backgroundAudioAssetId: asset.id } },
    `Imported background music ${asset.name}`,
  ));
}

/** Contact-bar pictures: every picture file joins the contact gallery, in one commit. */
export async function importContactPictures(session: ImportTarget, picked: PickedFile[]): Promise<void> {
  const files = picked.filter(isContactPictureFile);
  if (files.length === 0) {
    if (picked.length > 0) session.setStatus(CONTACT_GALLERY_CHOICE_MESSAGE);
    return;
  }
  const assets: TourAsset[] = [];
  let failure: string | null = null;
  const { refusals } = await storeEach(
    session,
    files,
    'pictures',
    'asset-image',
    (f, id, { stored, error }) => {
      if (stored) assets.push(assetRecord(id, 'image', f, stored, f.type || 'image/jpeg', objectUrlFor(f, stored)));
      else failure = failure ?? failureMessage(error, 'Could not import the file', true);
    },
    () => true,
  );
  if (assets.length > 0) {
    const doc = session.getState().document;
    const contact = doc.viewer.contact ?? ({} as NonNullable<typeof doc.viewer.contact>);
    session.apply(edit(
      {
        ...doc,
        assets: [...doc.assets, ...assets],
        viewer: { ...doc.viewer, contact: { ...contact, galleryAssetIds: [...(contact.galleryAssetIds ?? []), ...assets.map((a) => a.id)] } },
      },
      `Added ${assets.length} ${plural(assets.length, 'picture')} to the contact gallery`,
    ));
  }
  reportAll(session, [...refusals, failure]);
}

/** Contact-bar brochure: the first file, a PDF. */
export async function importBrochure(session: ImportTarget, picked: PickedFile[]): Promise<void> {
  const file = picked[0];
  if (!file) return;
  if (!isBrochureFile(file)) {
    session.setStatus(BROCHURE_CHOICE_MESSAGE);
    return;
  }
  let asset: TourAsset | null = null;
  let failure: string | null = null;
  const { refusals } = await storeEach(session, [file], 'brochure', 'asset-document', (f, id, { stored, error }) => {
    if (stored) asset = assetRecord(id, 'document', f, stored, f.type || 'application/pdf', objectUrlFor(f, stored));
    else failure = failureMessage(error, 'Could not import the file', true);
  });
  reportAll(session, [...refusals, failure]);
  if (!asset) return;
  const brochure: TourAsset = asset;
  const doc = session.getState().document;
  const contact = doc.viewer.contact ?? ({} as NonNullable<typeof doc.viewer.contact>);
  session.apply(edit(
    { ...doc, assets: [...doc.assets, brochure], viewer: { ...doc.viewer, contact: { ...contact, brochureAssetId: brochure.id } } },
    `Added brochure ${file.name}`,
  ));
}
