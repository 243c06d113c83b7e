// What each import path accepts: the picker filter, the check applied to each chosen file and the
// message shown when nothing usable was chosen.

export type MediaKind = 'image' | 'video' | 'audio' | 'document' | 'object';

export const MEDIA_FILTERS: Record<MediaKind, string> = {
  image: 'image/jpeg,image/png,image/webp,image/gif',
  video: 'video/mp4,video/webm,video/ogg',
  audio: 'audio/mpeg,audio/wav,audio/ogg,audio/mp4,audio/webm',
  document:
    '.pdf,.doc,.docx,.ppt,.pptx,.xls,.xlsx,.txt,.md,application/pdf,text/plain,application/msword,application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  object: '.glb,.gltf,model/gltf-binary,model/gltf+json,application/octet-stream',
};

export const PANORAMA_TYPES = ['image/jpeg', 'image/png', 'image/webp', 'video/mp4', 'video/webm'];
export const PANORAMA_FILTER = PANORAMA_TYPES.join(',');
export const PANORAMA_CHOICE_MESSAGE = 'Choose 360 photos (JPG, PNG, WEBP) or 360 videos (MP4, WEBM)';
export const LIBRARY_FILTER = (['image', 'video', 'audio', 'document', 'object'] as MediaKind[]).map((k) => MEDIA_FILTERS[k]).join(',');
export const LIBRARY_CHOICE_MESSAGE =
  "Those files can't be used in a tour - choose images, video, audio, documents or 3D models";
export const FLOORPLAN_TYPES = ['image/jpeg', 'image/png', 'image/webp'];
export const FLOORPLAN_FILTER = FLOORPLAN_TYPES.join(',');
export const FLOORPLAN_CHOICE_MESSAGE = 'Choose a JPG, PNG, or WEBP floorplan image';
export const MARKER_IMAGE_FILTER = `${MEDIA_FILTERS.image},image/svg+xml`;
export const MARKER_IMAGE_CHOICE_MESSAGE = 'Choose a PNG, JPG, WEBP, GIF or SVG image for the marker';
export const CONTACT_GALLERY_CHOICE_MESSAGE = 'Choose picture files (JPG, PNG, WebP)';
export const BROCHURE_FILTER = '.pdf,application/pdf';
export const BROCHURE_CHOICE_MESSAGE = 'Choose a PDF file';

const DOCUMENT_EXTENSIONS = new Set(['pdf', 'doc', 'docx', 'ppt', 'pptx', 'xls', 'xlsx', 'txt', 'md']);

/** The media kind of a picked file, from its name and media type; null when a tour cannot use it. */
export function mediaKindForFile(fileName: string, mediaType: string): MediaKind | null {
  const dot = fileName.lastIndexOf('.');
  const extension = dot >= 0 ? fileName.slice(dot + 1).toLowerCase() : '';
  const type = (mediaType || '').toLowerCase();
  if (extension === 'glb' || extension === 'gltf' || type.startsWith('model/')) return 'object';
  if (type.startsWith('image/')) return 'image';
  if (type.startsWith('video/')) return 'video';
  if (type.startsWith('audio/')) return 'audio';
  if (DOCUMENT_EXTENSIONS.has(extension) || type === 'application/pdf' || type.startsWith('text/')) return 'document';
  return null;
}

export const isPanoramaFile = (file: { type: string }) => PANORAMA_TYPES.includes(file.type);
export const isFloorplanFile = (file: { type: string }) => FLOORPLAN_TYPES.includes(file.type);
export const isMarkerImageFile = (file: { name: string; type: string }) => mediaKindForFile(file.name, file.type) === 'image';
export const isContactPictureFile = (file: { type: string }) => file.type.startsWith('image/');
export const isBrochureFile = (file: { name: string; type: string }) =>
  file.type.includes('pdf') || file.name.toLowerCase().endsWith('.pdf');

/** A file name made safe for the browser fallback's relative paths. */
export function safeStoredName(name: string): string {
  return name.trim().replace(/[<>:"/\\|?*]/g, '-');
}

/** The file name without its last extension. */
export function baseName(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  return dot > 0 ? fileName.slice(0, dot) : dot === 0 ? '' : fileName;
}

export interface ImportProgress {
  verb: string;
  label: string;
  done: number;
  total: number;
  /** Bytes of the current file stored so far, and its size, when the storage reports them. */
  bytes?: { written: number; size: number };
}

/**
 * "Importing 2 of 5 panoramas...", or without the count for a single file; while a file's bytes are
 * counted, its share stored follows ("Importing panoramas... 42%").
 */
export function progressText(progress: ImportProgress): string {
  const parts = [progress.verb];
  if (progress.total > 1) parts.push(String(Math.min(progress.done, progress.total)), 'of', String(progress.total));
  parts.push(progress.label);
  const text = `${parts.join(' ')}...`;
  const bytes = progress.bytes;
  if (!bytes || bytes.size <= 0) return text;
  return `${text} ${Math.floor((Math.min(bytes.written, bytes.size) / bytes.size) * 100)}%`;
}
