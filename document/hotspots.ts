// Hotspot shapes, new hotspots and the write rules that keep hotspot fields in range. Every rule takes
// a hotspot and returns a changed copy; fields it does not name (unknown ones included) are kept.

import { wrapYaw } from './direction.ts';
import { isMediaHotspotType } from './hotspot-tables.ts';
import { safeLinkUrl } from './links.ts';
import { getSceneAreaId, sceneHotspots, UNTITLED_HOTSPOT_NAME } from './queries.ts';
import type {
  GalleryEntry,
  Hotspot,
  HotspotAppearance,
  HotspotCallout,
  HotspotPreset,
  InfoHotspot,
  LabelMode,
  MarkerShape,
  MediaHotspot,
  MediaHotspotType,
  NavigationHotspot,
  PopupSize,
  PulseStyle,
  ShowIn,
  TextAlign,
  TextHotspot,
  TextWeight,
  TourAsset,
  TourDocument,
  TourScene,
  ViewDirection,
  ViewState,
} from './types.ts';
import { APPEARANCE_FIELDS, LABEL_MODES } from './types.ts';
import { clamp, isFiniteNumber, isRecord, roundTo } from './util.ts';

// ---------------------------------------------------------------------------------------------------
// Shapes

/** True for the media types `image`, `video`, `audio`, `document` and `object`. */
/** The note a new info point starts with, for the author to replace. */
export const DEFAULT_INFO_NOTE = 'Add a short visitor note for this point of interest.';

export function isMediaHotspot(hotspot: Pick<Hotspot, 'type'> | undefined | null): hotspot is MediaHotspot {
  return !!hotspot && isMediaHotspotType(hotspot.type);
}

/** A highlight: a hotspot (not wall text) whose `polygon` has at least 3 points. */
export function hasHotspotPolygon(hotspot: Partial<Pick<Hotspot, 'type' | 'polygon'>> | undefined | null): boolean {
  return !!hotspot && hotspot.type !== 'text' && Array.isArray(hotspot.polygon) && hotspot.polygon.length >= 3;
}

/** A landmark: a hotspot (not wall text) with a `callout` that is not a highlight. */
export function hasHotspotCallout(hotspot: Partial<Pick<Hotspot, 'type' | 'callout' | 'polygon'>> | undefined | null): boolean {
  return !!hotspot && hotspot.type !== 'text' && isRecord(hotspot.callout) && !hasHotspotPolygon(hotspot);
}

export type HotspotShape = 'marker' | 'landmark' | 'highlight';

export function hotspotShape(hotspot: Partial<Pick<Hotspot, 'type' | 'callout' | 'polygon'>>): HotspotShape {
  if (hasHotspotPolygon(hotspot)) return 'highlight';
  if (hasHotspotCallout(hotspot)) return 'landmark';
  return 'marker';
}

export const DEFAULT_ICON_SIZE = 44;
export const MIN_ICON_SIZE = 24;
export const MAX_ICON_SIZE = 72;
export const DEFAULT_TEXT_SIZE = 56;
export const MIN_TEXT_SIZE = 24;
export const MAX_TEXT_SIZE = 96;
export const DEFAULT_POLE_HEIGHT = 90;
export const DEFAULT_TRANSITION_MS = 450;
export const WALL_TEXT_COLOR = '#60a5fa';
export const CAPTION_MAX_LENGTH = 160;
export const CALLOUT_SUBTITLE_MAX_LENGTH = 80;

/** An icon size rounded and clamped to 24…72 (44 for a value that is not a number). */
export function clampIconSize(value: unknown): number {
  return isFiniteNumber(value) ? clamp(Math.round(value), MIN_ICON_SIZE, MAX_ICON_SIZE) : DEFAULT_ICON_SIZE;
}

/** A wall-text size rounded and clamped to 24…96 (56 for a value that is not a number). */
export function clampTextSize(value: unknown): number {
  return isFiniteNumber(value) ? clamp(Math.round(value), MIN_TEXT_SIZE, MAX_TEXT_SIZE) : DEFAULT_TEXT_SIZE;
}

/** The label display mode in effect: the stored one when valid, else `hover` (`hidden` for wall text). */
export function effectiveLabelMode(hotspot: Pick<Hotspot, 'type' | 'labelMode'>): LabelMode {
  if (hotspot.labelMode && LABEL_MODES.includes(hotspot.labelMode)) return hotspot.labelMode;
  return hotspot.type === 'text' ? 'hidden' : 'hover';
}

// ---------------------------------------------------------------------------------------------------
// Polygons

function finiteOr(value: unknown, fallback: number): number {
  return isFiniteNumber(value) ? value : fallback;
}

/** The centre of a polygon: mean of the unwrapped yaws (wrapped, one decimal) and mean pitch (one decimal). */
export function polygonCenter(points: readonly ViewDirection[]): ViewDirection {
  const valid = points.filter((p) => isRecord(p) && isFiniteNumber(p.yaw) && isFiniteNumber(p.pitch));
  if (valid.length === 0) return { yaw: 0, pitch: 0 };
  let previous = valid[0].yaw;
  let yawSum = previous;
  let pitchSum = valid[0].pitch;
  for (let i = 1; i < valid.length; i += 1) {
    let yaw = valid[i].yaw;
    while (yaw - previous > 180) yaw -= 360;
    while (yaw - previous < -180) yaw += 360;
    yawSum += yaw;
    pitchSum += valid[i].pitch;
    previous = yaw;
  }
  return { yaw: roundTo(wrapYaw(yawSum / valid.length), 1), pitch: roundTo(pitchSum / valid.length, 1) };
}

/**
 * Moves a polygon by (dyaw, dpitch). The pitch shift is limited so that no point leaves −89…89; yaws
 * wrap. Results are rounded to one decimal.
 */
export function translatePolygon(points: readonly ViewDirection[], dyaw: number, dpitch: number): ViewDirection[] {
  if (points.length === 0) return [];
  const pitches = points.map((p) => p.pitch);
  const top = Math.max(...pitches);
  const bottom = Math.min(...pitches);
  const low = -89 - bottom;
  const high = 89 - top;
  const shift = low > high ? 0 : clamp(finiteOr(dpitch, 0), low, high);
  const turn = finiteOr(dyaw, 0);
  return points.map((p) => ({ yaw: roundTo(wrapYaw(p.yaw + turn), 1), pitch: roundTo(p.pitch + shift, 1) }));
}

/** The rectangle a hotspot turned into a highlight starts from, around its position. */
export function highlightRectangleAround(position: ViewDirection): ViewDirection[] {
  const yaw = finiteOr(position?.yaw, 0);
  const p = clamp(finiteOr(position?.pitch, 0), -72, 72);
  return [
    { yaw: wrapYaw(yaw - 12), pitch: p + 8 },
    { yaw: wrapYaw(yaw + 12), pitch: p + 8 },
    { yaw: wrapYaw(yaw + 12), pitch: p - 8 },
    { yaw: wrapYaw(yaw - 12), pitch: p - 8 },
  ];
}

function clampPolygonPoint(point: ViewDirection): ViewDirection {
  return { yaw: roundTo(clamp(point.yaw, -180, 180), 1), pitch: roundTo(clamp(point.pitch, -89, 89), 1) };
}

// ---------------------------------------------------------------------------------------------------
// New hotspots

export type NewHotspotKind = 'navigation' | 'info' | 'link' | 'landmark' | 'text' | MediaHotspotType;

/** The media of a new media hotspot: its new asset and, optionally, the label to use. */
export interface NewHotspotMedia {
  asset: Pick<TourAsset, 'id' | 'name'>;
  label?: string;
}

/** The label of a new media hotspot: the given label, else the file name without its extension, else "New <kind>". */
export function mediaHotspotLabel(kind: MediaHotspotType, media?: NewHotspotMedia): string {
  const given = media?.label?.trim();
  if (given) return given;
  const name = typeof media?.asset?.name === 'string' ? media.asset.name.trim() : '';
  const stem = name.replace(/\.[^./\\]*$/, '').trim();
  return stem || `New ${kind}`;
}

function cleanPosition(position: ViewDirection | undefined): ViewDirection {
  return { yaw: clamp(finiteOr(position?.yaw, 0), -180, 180), pitch: clamp(finiteOr(position?.pitch, 0), -90, 90) };
}

/** A new hotspot of the given kind at the clicked position, with `iconSize` 44. */
export function createHotspot(
  document: Partial<Pick<TourDocument, 'scenes'>>,
  scene: Pick<TourScene, 'id' | 'name'>,
  kind: NewHotspotKind,
  id: string,
  position: ViewDirection,
  media?: NewHotspotMedia,
): Hotspot {
  const base = { id, iconSize: DEFAULT_ICON_SIZE, position: cleanPosition(position) };
  switch (kind) {
    case 'navigation': {
      const scenes = Array.isArray(document.scenes) ? document.scenes.filter(isRecord) : [];
      const other = scenes.find((s) => s.id !== scene.id);
      const target = other ?? scene;
      const label = other ? (typeof other.name === 'string' && other.name.trim() ? other.name : UNTITLED_HOTSPOT_NAME) : 'Navigation';
      const hotspot: NavigationHotspot = { ...base, type: 'navigation', label, targetSceneId: target.id };
      return hotspot;
    }
    case 'info': {
      const hotspot: InfoHotspot = {
        ...base,
        type: 'info',
        label: 'Information',
        title: 'Information',
        description: DEFAULT_INFO_NOTE,
      };
      return hotspot;
    }
    case 'link': {
      const hotspot: InfoHotspot = {
        ...base,
        type: 'info',
        label: 'Visit website',
        title: 'Website',
        description: '',
        iconName: 'website',
        linkUrl: '',
        linkOpensDirectly: true,
      };
      return hotspot;
    }
    case 'landmark': {
      const hotspot: InfoHotspot = {
        ...base,
        type: 'info',
        label: 'Landmark',
        title: 'Landmark',
        description: '',
        iconName: 'building',
        callout: { subtitle: '10 min drive' },
      };
      return hotspot;
    }
    case 'text': {
      const hotspot: TextHotspot = {
        ...base,
        type: 'text',
        label: 'Wall text',
        text: 'Your text here',
        subtitle: '',
        textSize: DEFAULT_TEXT_SIZE,
        textColor: WALL_TEXT_COLOR,
        textAlign: 'center',
        labelMode: 'hidden',
      };
      return hotspot;
    }
    default: {
      const label = mediaHotspotLabel(kind, media);
      return { ...base, type: kind, label, title: label, description: '', assetId: media?.asset?.id ?? '' } as MediaHotspot;
    }
  }
}

/**
 * The smaller navigation hotspot made by the map's "Add connection": label = the target's name,
 * yaw ((n × 47) mod 360) − 180 where n counts the scene's navigation hotspots, pitch 0; no icon size.
 */
export function createConnectionHotspot(scene: Pick<TourScene, 'hotspots'>, target: Pick<TourScene, 'id' | 'name'>, id: string): NavigationHotspot {
  const n = sceneHotspots(scene).filter((h) => h.type === 'navigation').length;
  return {
    id,
    type: 'navigation',
    label: typeof target.name === 'string' && target.name.trim() ? target.name : UNTITLED_HOTSPOT_NAME,
    position: { yaw: ((n * 47) % 360) - 180, pitch: 0 },
    targetSceneId: target.id,
  };
}

// ---------------------------------------------------------------------------------------------------
// Write rules

type Writable = Record<string, unknown>;

const OPTION_FIELDS_BY_TYPE: Readonly<Record<string, readonly string[]>> = {
  navigation: ['previewOnHover', 'targetView'],
  info: ['imageAssetId', 'popupSize'],
  text: ['textBackground', 'textBackgroundOpacity', 'textWeight', 'tilt'],
  image: ['popupSize', 'caption', 'gallery'],
  video: ['popupSize', 'autoplay', 'loop', 'muted', 'onWall'],
  audio: ['popupSize', 'autoplay', 'loop', 'directional'],
  document: ['popupSize', 'startPage'],
  object: ['popupSize', 'autoRotate'],
};
const COMMON_OPTION_FIELDS = ['showIn', 'locked', 'opacity'] as const;

const SHOW_IN: readonly ShowIn[] = ['all', 'browser', 'vr'];
const POPUP_SIZES: readonly PopupSize[] = ['small', 'medium', 'large'];
const TEXT_WEIGHTS: readonly TextWeight[] = ['regular', 'bold'];
const TEXT_ALIGNS: readonly TextAlign[] = ['left', 'center', 'right'];
const PULSE_STYLES: readonly PulseStyle[] = ['glow', 'ripple'];
const MARKER_SHAPES: readonly MarkerShape[] = ['circle', 'diamond', 'square', 'ring'];

/** The option changes `setHotspotOptions` accepts; null or an empty text removes a field. */
export interface HotspotOptionChanges {
  showIn?: ShowIn | null;
  locked?: boolean | null;
  opacity?: number | null;
  previewOnHover?: boolean | null;
  targetView?: Partial<ViewState> | null;
  imageAssetId?: string | null;
  popupSize?: PopupSize | null;
  textBackground?: string | null;
  textBackgroundOpacity?: number | null;
  textWeight?: TextWeight | null;
  tilt?: number | null;
  caption?: string | null;
  gallery?: Partial<GalleryEntry>[] | null;
  autoplay?: boolean | null;
  loop?: boolean | null;
  muted?: boolean | null;
  onWall?: boolean | null;
  directional?: boolean | null;
  startPage?: number | null;
  autoRotate?: boolean | null;
}

const REMOVE = Symbol('remove');
const IGNORE = Symbol('ignore');

function cutText(value: string, max: number): string {
  return Array.from(value).slice(0, max).join('');
}

/** A clamped arrival view: yaw −180…180, pitch −85…85, fov 30…100 (75 when missing), whole numbers. */
export function clampTargetView(view: unknown): ViewState | undefined {
  if (!isRecord(view)) return undefined;
  return {
    yaw: Math.round(clamp(finiteOr(view.yaw, 0), -180, 180)),
    pitch: Math.round(clamp(finiteOr(view.pitch, 0), -85, 85)),
    fov: Math.round(clamp(finiteOr(view.fov, 75), 30, 100)),
  };
}

/** Gallery entries with an asset; captions cut to 160 characters, blank captions dropped. */
export function cleanGallery(entries: unknown): GalleryEntry[] {
  if (!Array.isArray(entries)) return [];
  const result: GalleryEntry[] = [];
  for (const entry of entries) {
    if (!isRecord(entry) || typeof entry.assetId !== 'string' || entry.assetId.trim() === '') continue;
    const clean: GalleryEntry = { ...entry, assetId: entry.assetId } as GalleryEntry;
    if (typeof entry.caption === 'string' && entry.caption.trim() !== '') clean.caption = cutText(entry.caption, CAPTION_MAX_LENGTH);
    else delete clean.caption;
    result.push(clean);
  }
  return result;
}

function normalizeOption(field: string, value: unknown): unknown {
  if (value === null || value === undefined || value === '') return REMOVE;
  switch (field) {
    case 'showIn':
      return SHOW_IN.includes(value as ShowIn) ? value : IGNORE;
    case 'popupSize':
      return POPUP_SIZES.includes(value as PopupSize) ? value : IGNORE;
    case 'textWeight':
      return TEXT_WEIGHTS.includes(value as TextWeight) ? value : IGNORE;
    case 'locked':
    case 'previewOnHover':
    case 'autoplay':
    case 'loop':
    case 'muted':
    case 'onWall':
    case 'directional':
    case 'autoRotate':
      return typeof value === 'boolean' ? value : IGNORE;
    case 'opacity':
      return isFiniteNumber(value) ? roundTo(clamp(value, 0.3, 1), 2) : IGNORE;
    case 'textBackgroundOpacity':
      return isFiniteNumber(value) ? roundTo(clamp(value, 0, 1), 2) : IGNORE;
    case 'tilt':
      return isFiniteNumber(value) ? Math.round(clamp(value, -60, 60)) : IGNORE;
    case 'startPage':
      return isFiniteNumber(value) ? Math.max(1, Math.round(value)) : 1;
    case 'caption':
      if (typeof value !== 'string') return IGNORE;
      return value.trim() === '' ? REMOVE : cutText(value, CAPTION_MAX_LENGTH);
    case 'gallery': {
      const gallery = cleanGallery(value);
      return gallery.length > 0 ? gallery : REMOVE;
    }
    case 'targetView':
      return clampTargetView(value) ?? IGNORE;
    case 'imageAssetId':
    case 'textBackground':
      return typeof value === 'string' ? value : IGNORE;
    default:
      return IGNORE;
  }
}

/**
 * Sets the options a hotspot's type accepts (others are ignored) with their values normalised. A value
 * that is null or an empty text removes the field; false is kept; a value of the wrong kind is ignored.
 */
export function setHotspotOptions<T extends Hotspot>(hotspot: T, changes: HotspotOptionChanges): T {
  const allowed = new Set<string>([...COMMON_OPTION_FIELDS, ...(OPTION_FIELDS_BY_TYPE[hotspot.type] ?? [])]);
  const next = { ...hotspot } as Writable;
  for (const [field, value] of Object.entries(changes ?? {})) {
    if (!allowed.has(field)) continue;
    const normalized = normalizeOption(field, value);
    if (normalized === IGNORE) continue;
    if (normalized === REMOVE) delete next[field];
    else next[field] = normalized;
  }
  return next as T;
}

/** Appearance changes: null removes a field; `iconName` `default` means the type's own icon. */
export type HotspotAppearanceChanges = { [K in keyof HotspotAppearance]?: HotspotAppearance[K] | null };

function normalizeAppearanceValue(field: string, value: unknown): unknown {
  if (value === null || value === undefined || value === '') return REMOVE;
  switch (field) {
    case 'iconSize':
      return isFiniteNumber(value) ? clampIconSize(value) : IGNORE;
    case 'pulse':
      return typeof value === 'boolean' ? value : IGNORE;
    case 'pulseStyle':
      return PULSE_STYLES.includes(value as PulseStyle) ? value : IGNORE;
    case 'labelMode':
      return LABEL_MODES.includes(value as LabelMode) ? value : IGNORE;
    case 'markerShape':
      return MARKER_SHAPES.includes(value as MarkerShape) ? value : IGNORE;
    case 'iconName':
      return typeof value === 'string' ? (value === 'default' ? REMOVE : value) : IGNORE;
    case 'iconColor':
    case 'iconAssetId':
      return typeof value === 'string' ? value : IGNORE;
    default:
      return IGNORE;
  }
}

/**
 * Merges appearance changes; `iconSize` is rounded and clamped to 24…72. Choosing an icon (`iconName`)
 * removes a custom image (`iconAssetId`) unless the same change sets one.
 */
export function setHotspotAppearance<T extends Hotspot>(hotspot: T, changes: HotspotAppearanceChanges): T {
  const next = { ...hotspot } as Writable;
  const c = (changes ?? {}) as Writable;
  for (const field of APPEARANCE_FIELDS) {
    if (!(field in c)) continue;
    const normalized = normalizeAppearanceValue(field, c[field]);
    if (normalized === IGNORE) continue;
    if (normalized === REMOVE) delete next[field];
    else next[field] = normalized;
  }
  if ('iconName' in c && !('iconAssetId' in c)) delete next.iconAssetId;
  return next as T;
}

/** Applies a saved style: all eight appearance fields are written; fields the style leaves unset become unset. */
export function applyHotspotPreset<T extends Hotspot>(hotspot: T, appearance: HotspotAppearance | undefined): T {
  const next = { ...hotspot } as Writable;
  const source = (isRecord(appearance) ? appearance : {}) as Writable;
  for (const field of APPEARANCE_FIELDS) {
    const normalized = normalizeAppearanceValue(field, source[field]);
    if (normalized === REMOVE || normalized === IGNORE) delete next[field];
    else next[field] = normalized;
  }
  return next as T;
}

/** The eight appearance fields of a hotspot, as they are, for a saved style. */
export function captureAppearance(hotspot: Partial<HotspotAppearance>): HotspotAppearance {
  const appearance: Writable = {};
  for (const field of APPEARANCE_FIELDS) {
    const value = (hotspot as Writable)[field];
    if (value !== undefined && value !== null) appearance[field] = value;
  }
  return appearance as HotspotAppearance;
}

/**
 * Moves a hotspot to (yaw, pitch), given as two numbers or one record; yaw and pitch are clamped and a
 * missing one keeps its value. A highlight moves its polygon by the difference instead, and its
 * position becomes the moved polygon's centre.
 */
export function setHotspotPosition<T extends Hotspot>(
  hotspot: T,
  yawOrChanges?: number | null | { yaw?: number | null; pitch?: number | null },
  pitchValue?: number | null,
): T {
  const changes = isRecord(yawOrChanges) ? yawOrChanges : { yaw: yawOrChanges, pitch: pitchValue };
  const { yaw, pitch } = changes;
  const old = cleanPosition(hotspot.position);
  const nextYaw = isFiniteNumber(yaw) ? clamp(yaw, -180, 180) : old.yaw;
  const nextPitch = isFiniteNumber(pitch) ? clamp(pitch, -90, 90) : old.pitch;
  if (hasHotspotPolygon(hotspot)) {
    const polygon = translatePolygon(hotspot.polygon ?? [], nextYaw - old.yaw, nextPitch - old.pitch);
    return { ...hotspot, polygon, position: polygonCenter(polygon) };
  }
  return { ...hotspot, position: { yaw: nextYaw, pitch: nextPitch } };
}

export type HotspotCalloutChanges = { [K in keyof HotspotCallout]?: HotspotCallout[K] | null };

/**
 * Writes a landmark's card. Nothing removes the callout; otherwise the polygon is removed and the
 * changes are merged (`poleHeight` rounded and clamped to 30…220, `subtitle` cut to 80 characters).
 * Wall text is returned unchanged.
 */
export function setHotspotCallout<T extends Hotspot>(hotspot: T, changes?: HotspotCalloutChanges | null): T {
  if (hotspot.type === 'text') return hotspot;
  const next = { ...hotspot } as Writable;
  if (!changes) {
    delete next.callout;
    return next as T;
  }
  delete next.polygon;
  const callout = { ...(isRecord(hotspot.callout) ? hotspot.callout : {}) } as Writable;
  for (const [field, value] of Object.entries(changes)) {
    if (value === null || value === undefined) {
      delete callout[field];
    } else if (field === 'poleHeight') {
      if (isFiniteNumber(value)) callout.poleHeight = Math.round(clamp(value, 30, 220));
    } else if (field === 'subtitle') {
      if (typeof value === 'string') callout.subtitle = cutText(value, CALLOUT_SUBTITLE_MAX_LENGTH);
    } else {
      callout[field] = value;
    }
  }
  next.callout = callout;
  return next as T;
}

/**
 * Writes a highlight's outline. Nothing, or fewer than 3 points, removes `polygon`; otherwise the
 * callout is removed, each point is clamped (yaw −180…180, pitch −89…89) and rounded to one decimal,
 * and the position becomes the centre. Wall text is returned unchanged.
 */
export function setHotspotPolygon<T extends Hotspot>(hotspot: T, points?: readonly ViewDirection[] | null): T {
  if (hotspot.type === 'text') return hotspot;
  const next = { ...hotspot } as Writable;
  const valid = (Array.isArray(points) ? points : []).filter(
    (p): p is ViewDirection => isRecord(p) && isFiniteNumber(p.yaw) && isFiniteNumber(p.pitch),
  );
  if (valid.length < 3) {
    delete next.polygon;
    return next as T;
  }
  delete next.callout;
  const polygon = valid.map(clampPolygonPoint);
  next.polygon = polygon;
  next.position = polygonCenter(polygon);
  return next as T;
}

/** Turns a hotspot into a marker, a landmark (empty subtitle) or a highlight (rectangle around it). */
export function setHotspotShape<T extends Hotspot>(hotspot: T, shape: HotspotShape): T {
  if (hotspot.type === 'text') return hotspot;
  switch (shape) {
    case 'marker': {
      const next = { ...hotspot } as Writable;
      delete next.callout;
      delete next.polygon;
      return next as T;
    }
    case 'landmark':
      return setHotspotCallout(hotspot, { subtitle: '' });
    case 'highlight':
      return setHotspotPolygon(hotspot, highlightRectangleAround(hotspot.position));
    default:
      return hotspot;
  }
}

/** Renames a hotspot: leading white space removed, empty becomes "Untitled Hotspot"; info hotspots also get it as `title`. */
export function renameHotspot<T extends Hotspot>(hotspot: T, text: string): T {
  const name = String(text ?? '').trimStart() || UNTITLED_HOTSPOT_NAME;
  if (hotspot.type === 'info') return { ...hotspot, label: name, title: name };
  return { ...hotspot, label: name };
}

export interface WallTextChanges {
  text?: string;
  subtitle?: string | null;
  textSize?: number | null;
  textColor?: string | null;
  textAlign?: TextAlign | null;
}

/**
 * Edits wall text (other types are returned unchanged). Setting `text` makes the label the new text
 * (a blank text keeps the label, which is never left empty); `textSize` is rounded and clamped to 24…96.
 */
export function setWallText<T extends Hotspot>(hotspot: T, changes: WallTextChanges): T {
  if (hotspot.type !== 'text') return hotspot;
  const next = { ...hotspot } as Writable;
  for (const [field, value] of Object.entries(changes ?? {})) {
    if (field === 'text') {
      if (typeof value !== 'string') continue;
      next.text = value;
      if (value.trim() !== '') next.label = value;
    } else if (field === 'textSize') {
      if (value === null) delete next.textSize;
      else if (isFiniteNumber(value)) next.textSize = clampTextSize(value);
    } else if (field === 'textAlign') {
      if (value === null) delete next.textAlign;
      else if (TEXT_ALIGNS.includes(value as TextAlign)) next.textAlign = value;
    } else if (field === 'subtitle' || field === 'textColor') {
      if (value === null || value === undefined) delete next[field];
      else if (typeof value === 'string') next[field] = value;
    }
  }
  return next as T;
}

/**
 * Points a navigation hotspot at a scene. A hotspot that already has a `navigationStyle` keeps it;
 * otherwise it becomes `move` within one area and `jump` across areas.
 */
export function setNavigationTarget(
  document: Partial<Pick<TourDocument, 'areas' | 'scenes'>>,
  currentScene: Partial<TourScene>,
  hotspot: NavigationHotspot,
  targetSceneId: string,
): NavigationHotspot {
  if (hotspot.navigationStyle) return { ...hotspot, targetSceneId };
  const scenes = Array.isArray(document.scenes) ? document.scenes.filter(isRecord) : [];
  const target = scenes.find((s) => s.id === targetSceneId);
  const sameArea = getSceneAreaId(document, currentScene) === getSceneAreaId(document, target);
  return { ...hotspot, targetSceneId, navigationStyle: sameArea ? 'move' : 'jump' };
}

/** An arrow direction rounded and brought into 0…359. */
export function normalizeArrowDirection(degrees: unknown): number {
  if (!isFiniteNumber(degrees)) return 0;
  const d = Math.round(degrees) % 360;
  return d < 0 ? d + 360 : d === 0 ? 0 : d;
}

/** Sets the chevron direction of a navigation hotspot (rounded, 0…359). */
export function setArrowDirection(hotspot: NavigationHotspot, degrees: number): NavigationHotspot {
  return { ...hotspot, arrowDirection: normalizeArrowDirection(degrees) };
}

/** The media asset id of a hotspot: an info hotspot's `objectAssetId`, a media hotspot's `assetId`. */
export function hotspotMediaAssetId(hotspot: Partial<Hotspot>): string | undefined {
  const h = hotspot as Writable;
  if (h.type === 'info') return typeof h.objectAssetId === 'string' && h.objectAssetId ? h.objectAssetId : undefined;
  if (isMediaHotspotType(h.type)) return typeof h.assetId === 'string' && h.assetId ? h.assetId : undefined;
  return undefined;
}

/** The pole height of a landmark's card: stored value rounded and clamped to 30…220, else 90. */
export function calloutPoleHeight(hotspot: Partial<Hotspot>): number {
  const height = isRecord(hotspot.callout) ? hotspot.callout.poleHeight : undefined;
  return isFiniteNumber(height) ? Math.round(clamp(height, 30, 220)) : DEFAULT_POLE_HEIGHT;
}

/** An info hotspot whose click opens its safe `linkUrl` at once instead of the popup. */
export function opensLinkDirectly(hotspot: Partial<Hotspot>): boolean {
  const h = hotspot as Writable;
  return h.type === 'info' && h.linkOpensDirectly === true && safeLinkUrl(h.linkUrl) !== undefined;
}

/**
 * Whether clicking a landmark shows something: always for types other than info; an info landmark
 * needs a non-blank description, a safe link or a 3D model.
 */
export function landmarkHasContent(hotspot: Partial<Hotspot>): boolean {
  const h = hotspot as Writable;
  if (h.type !== 'info') return true;
  const hasText = typeof h.description === 'string' && h.description.trim() !== '';
  const hasModel = typeof h.objectAssetId === 'string' && h.objectAssetId !== '';
  return hasText || safeLinkUrl(h.linkUrl) !== undefined || hasModel;
}

/** A saved hotspot style made from a hotspot's appearance; a blank name becomes "Style". */
export function createHotspotPreset(id: string, name: string, hotspot: Partial<HotspotAppearance>): HotspotPreset {
  return { id, name: String(name ?? '').trim() || 'Style', appearance: captureAppearance(hotspot) };
}
