// The in-world panel's rules without a page or three.js: what a hotspot attaches (a model before a
// picture before a document), the world sizes of the card and the frame, where the frame's buttons
// lie as fractions of its texture, which button a hit falls on, the zoom limits and the loading text.

import { richTextToPlain, type Hotspot } from '../../../../../document/index.ts';
import { galleryItems, panelPlan, type SourceOf } from '../content.ts';

export const VR_PANEL = {
  distance: 1.4,
  depth: -0.08,
  cardWidth: 1.05,
  cardTopWithAttachment: 0.62,
  modelFit: 0.55,
  flatBox: { width: 0.95, height: 0.78 },
  frameMargin: 0.12,
  pageStrip: 0.13,
  minModelFrame: 0.55,
  fullscreenZoom: 1.6,
  zoomStep: 0.3,
  wheelStep: 0.12,
  zoomMin: 0.4,
  zoomMax: 3,
  framePxPerMetre: 900,
  renderOrder: 998,
} as const;

export type AttachmentKind = 'model' | 'image' | 'document';

export interface VrPanelContent {
  title: string;
  /** Plain text. */
  description: string;
  attachment: { kind: AttachmentKind; source: string } | null;
  /** The pictures a gallery pages through (image hotspots; one picture pages nowhere). */
  gallery: string[];
}

type AttachFields = Partial<{ assetId: string; objectAssetId: string; imageAssetId: string }>;

function attachmentOf(hotspot: Hotspot, sourceOf: SourceOf): VrPanelContent['attachment'] {
  const fields = hotspot as AttachFields;
  const model = sourceOf(hotspot.type === 'info' ? fields.objectAssetId : hotspot.type === 'object' ? fields.assetId : undefined);
  if (model) return { kind: 'model', source: model };
  const picture = sourceOf(hotspot.type === 'info' ? fields.imageAssetId : hotspot.type === 'image' ? fields.assetId : undefined);
  if (picture) return { kind: 'image', source: picture };
  const document = sourceOf(hotspot.type === 'document' ? fields.assetId : undefined);
  if (document) return { kind: 'document', source: document };
  return null;
}

/** What the panel shows for a hotspot: title, plain description and the one attachment. */
export function vrPanelContent(hotspot: Hotspot, sourceOf: SourceOf, mediaAssetName = ''): VrPanelContent {
  const plan = panelPlan(hotspot, sourceOf, mediaAssetName);
  const attachment = attachmentOf(hotspot, sourceOf);
  const gallery = hotspot.type === 'image' && attachment?.kind === 'image' ? galleryItems(hotspot, sourceOf).map((item) => item.source) : [];
  return {
    title: plan.title,
    description: richTextToPlain(plan.description ?? plan.fallbackText).trim() || 'No description added.',
    attachment,
    gallery,
  };
}

export function clampZoom(zoom: number): number {
  return Math.min(VR_PANEL.zoomMax, Math.max(VR_PANEL.zoomMin, zoom));
}

/** A picture or page plane fitted into the flat box (full width when wide enough, else full height). */
export function flatFit(aspect: number, box: { width: number; height: number } = VR_PANEL.flatBox): { width: number; height: number } {
  const safe = Number.isFinite(aspect) && aspect > 0 ? aspect : 1;
  return safe >= box.width / box.height ? { width: box.width, height: box.width / safe } : { width: box.height * safe, height: box.height };
}

export type PanelAction = 'close' | 'fullscreen' | 'zoomIn' | 'zoomOut' | 'explode' | 'prevPage' | 'nextPage';

/** A button's place on a texture, as fractions from the top left. */
export interface Region {
  action: PanelAction;
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/** The first region containing the texture point (u, v) (v counted from the bottom), bounds included. */
export function regionAt(regions: readonly Region[], u: number, v: number): PanelAction | null {
  const x = u;
  const y = 1 - v;
  return regions.find((r) => x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1)?.action ?? null;
}

export interface FrameOptions {
  fullscreen: boolean;
  /** Whether the model can be pulled apart (never together with a pager). */
  explodable: boolean;
  exploded: boolean;
  /** "1 / N" when the attachment pages. */
  pager: string | null;
}

export interface FrameButton {
  action: PanelAction;
  x: number;
  y: number;
  size: number;
}

/** The frame texture's pixel size and its buttons (in pixels), for a frame of a world size. */
export function frameLayout(worldWidth: number, worldHeight: number, options: FrameOptions, pagerLabelWidth = 0) {
  const density = VR_PANEL.framePxPerMetre;
  const width = Math.max(64, Math.round(worldWidth * density));
  const height = Math.max(64, Math.round(worldHeight * density));
  const label = Math.max(14, density * 0.058);
  const inset = 1.1 * label;
  const side = 2 * label;
  const buttons: FrameButton[] = [];
  if (options.pager) {
    buttons.push({ action: 'prevPage', x: inset, y: 0.85 * inset, size: side });
    buttons.push({ action: 'nextPage', x: inset + side + 0.55 * label + pagerLabelWidth + 0.55 * label, y: 0.85 * inset, size: side });
  } else if (options.explodable) {
    buttons.push({ action: 'explode', x: inset, y: 0.85 * inset, size: side });
  }
  buttons.push({ action: 'fullscreen', x: width - inset - side, y: 0.85 * inset, size: side });
  buttons.push({ action: 'zoomIn', x: width - inset - side, y: height - inset - side, size: side });
  buttons.push({ action: 'zoomOut', x: width - inset - side, y: height - inset - 2 * side - 0.4 * label, size: side });
  if (options.fullscreen) buttons.push({ action: 'close', x: inset, y: height - inset - side, size: side });
  const regions: Region[] = buttons.map((b) => ({ action: b.action, x0: b.x / width, y0: b.y / height, x1: (b.x + b.size) / width, y1: (b.y + b.size) / height }));
  return { width, height, label, inset, side, buttons, regions };
}

export type LoadingKind = '3D model' | 'image' | 'document';

export const LOADING_KIND: Record<AttachmentKind, LoadingKind> = { model: '3D model', image: 'image', document: 'document' };

/** The loading card's line: "Loading …" (with a percentage once the size is known), then "Preparing …". */
export function loadingText(kind: LoadingKind, progress: { loaded: number; total: number; done: boolean }): string {
  if (progress.done) return `Preparing ${kind}...`;
  if (progress.total > 0) return `Loading ${kind}... ${Math.round(Math.min(1, progress.loaded / progress.total) * 100)}%`;
  return `Loading ${kind}...`;
}

/** The pager's label. */
export function pagerText(index: number, count: number): string | null {
  return count > 1 ? `${index + 1} / ${count}` : null;
}
