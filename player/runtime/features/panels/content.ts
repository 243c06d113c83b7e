// What the information panel shows for a hotspot, decided without the page: its title, the text when
// there is no description, its size, the picture above an info text, the safe link and the one media
// block. The page side (index.ts, blocks.ts) only turns this plan into elements.

import { safeLinkUrl, type Hotspot, type PopupSize } from '../../../../document/index.ts';

/** The media address of an asset id ("" when the asset is missing or has no file). */
export type SourceOf = (assetId: string | undefined) => string;

export interface GalleryItem {
  source: string;
  caption: string;
}

export type MediaBlock =
  | { kind: 'figure'; source: string; caption: string }
  | { kind: 'gallery'; items: GalleryItem[] }
  | { kind: 'video'; source: string; autoplay: boolean; loop: boolean; muted: boolean }
  | { kind: 'audio'; source: string }
  | { kind: 'document'; source: string; startPage: number }
  | { kind: 'model'; source: string; autoRotate: boolean };

export interface PanelPlan {
  sizeClass: `size-${PopupSize}`;
  title: string;
  /** The description as rich text, when there is one. */
  description: string | null;
  /** Shown as plain text when there is no description. */
  fallbackText: string;
  /** An info point's picture above its text. */
  pictureSource: string;
  link: { href: string; label: string } | null;
  media: MediaBlock | null;
}

/** Every field the panel reads, whatever the hotspot's kind. */
type PanelFields = Partial<{
  title: string;
  label: string;
  text: string;
  description: string;
  subtitle: string;
  caption: string;
  gallery: { assetId?: string; caption?: string }[];
  assetId: string;
  objectAssetId: string;
  imageAssetId: string;
  popupSize: string;
  autoplay: boolean;
  loop: boolean;
  muted: boolean;
  startPage: number;
  autoRotate: boolean;
  linkUrl: string;
  linkLabel: string;
}>;

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

export function panelSizeClass(popupSize: unknown): PanelPlan['sizeClass'] {
  return popupSize === 'small' || popupSize === 'large' ? `size-${popupSize}` : 'size-medium';
}

/** The document's page to open at: a whole number of at least 1. */
export function documentStartPage(startPage: unknown): number {
  return typeof startPage === 'number' && Number.isFinite(startPage) ? Math.max(1, Math.round(startPage)) : 1;
}

/** The pictures of an image hotspot: its own first, then the gallery's, keeping those with a file. */
export function galleryItems(hotspot: Hotspot, sourceOf: SourceOf): GalleryItem[] {
  const fields = hotspot as PanelFields;
  const entries = [{ assetId: fields.assetId, caption: fields.caption }, ...(Array.isArray(fields.gallery) ? fields.gallery : [])];
  return entries
    .map((entry) => ({ source: sourceOf(text(entry?.assetId) || undefined), caption: text(entry?.caption).trim() }))
    .filter((item) => item.source !== '');
}

/** The one media block: the kind's own medium, or an info point's 3D model. */
function mediaBlock(hotspot: Hotspot, sourceOf: SourceOf): MediaBlock | null {
  const fields = hotspot as PanelFields;
  const source = sourceOf(hotspot.type === 'info' ? fields.objectAssetId : fields.assetId);
  if (!source) return null;
  switch (hotspot.type) {
    case 'image': {
      const items = galleryItems(hotspot, sourceOf);
      return items.length > 1 ? { kind: 'gallery', items } : { kind: 'figure', source, caption: text(fields.caption).trim() };
    }
    case 'video':
      return { kind: 'video', source, autoplay: fields.autoplay === true, loop: fields.loop === true, muted: fields.muted === true };
    case 'audio':
      return { kind: 'audio', source };
    case 'document':
      return { kind: 'document', source, startPage: documentStartPage(fields.startPage) };
    case 'object':
    case 'info':
      return { kind: 'model', source, autoRotate: fields.autoRotate !== false };
    default:
      return null;
  }
}

export function panelPlan(hotspot: Hotspot, sourceOf: SourceOf, mediaAssetName = ''): PanelPlan {
  const fields = hotspot as PanelFields;
  const description = text(fields.description).trim() ? text(fields.description) : null;
  const linkHref = hotspot.type === 'info' ? safeLinkUrl(fields.linkUrl) : undefined;
  return {
    sizeClass: panelSizeClass(fields.popupSize),
    title: text(fields.title) || text(fields.label) || text(fields.text) || 'Hotspot',
    description,
    fallbackText: text(fields.subtitle) || mediaAssetName || 'No description added.',
    pictureSource: hotspot.type === 'info' ? sourceOf(fields.imageAssetId) : '',
    link: linkHref ? { href: linkHref, label: text(fields.linkLabel).trim() || 'Visit website' } : null,
    media: mediaBlock(hotspot, sourceOf),
  };
}
