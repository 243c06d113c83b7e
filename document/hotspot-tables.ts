// Tables of hotspot types, marker icons and colour swatches shared by the editor and the player.

import type { Hotspot, HotspotType } from './types.ts';
import { MEDIA_HOTSPOT_TYPES } from './types.ts';
import { isRecord } from './util.ts';

export interface HotspotTypeInfo {
  type: HotspotType;
  /** Name shown in the editor, e.g. "Navigation point". */
  name: string;
  /** Short name, also the player's type label, e.g. "Go". */
  shortName: string;
  /** Lucide glyph name of the type's icon (editor). */
  glyph: string;
  /** The icon-table name the player draws for the type. */
  iconName: string;
  /** Default marker colour. */
  color: string;
}

export const HOTSPOT_TYPE_TABLE: readonly HotspotTypeInfo[] = [
  { type: 'navigation', name: 'Navigation point', shortName: 'Go', glyph: 'ChevronsUp', iconName: 'go', color: '#f59e0b' },
  { type: 'info', name: 'Info point', shortName: 'Info', glyph: 'Info', iconName: 'info', color: '#18181b' },
  { type: 'text', name: 'Wall text', shortName: 'Text', glyph: 'Type', iconName: 'document', color: '#60a5fa' },
  { type: 'image', name: 'Image media point', shortName: 'Image', glyph: 'Image', iconName: 'image', color: '#2563eb' },
  { type: 'video', name: 'Video media point', shortName: 'Video', glyph: 'Video', iconName: 'video', color: '#7c3aed' },
  { type: 'audio', name: 'Audio media point', shortName: 'Audio', glyph: 'Music', iconName: 'audio', color: '#db2777' },
  { type: 'document', name: 'Document media point', shortName: 'Doc', glyph: 'FileText', iconName: 'document', color: '#475569' },
  { type: 'object', name: '3D object point', shortName: '3D', glyph: 'Box', iconName: 'object', color: '#0ea5e9' },
];

/** How a landmark (an info hotspot with a callout) is shown in the editor. */
export const LANDMARK_TYPE_INFO = { name: 'Landmark', glyph: 'Landmark' } as const;

/** The table entry of a type, or undefined for an unknown type. */
export function hotspotTypeInfo(type: unknown): HotspotTypeInfo | undefined {
  return HOTSPOT_TYPE_TABLE.find((entry) => entry.type === type);
}

const FALLBACK_COLOR = '#18181b';

/** The default colour of a hotspot type (that of `info` for an unknown type). */
export function defaultColor(type: unknown): string {
  return hotspotTypeInfo(type)?.color ?? FALLBACK_COLOR;
}

/** The colour a hotspot is drawn in: its `iconColor`, else its type's default colour. */
export function hotspotColor(hotspot: Pick<Hotspot, 'type' | 'iconColor'>): string {
  return typeof hotspot.iconColor === 'string' && hotspot.iconColor !== '' ? hotspot.iconColor : defaultColor(hotspot.type);
}

/** The type label of a hotspot: the short name, or the type with its first letter in upper case. */
export function hotspotTypeLabel(hotspot: Pick<Hotspot, 'type'>): string {
  const info = hotspotTypeInfo(hotspot.type);
  if (info) return info.shortName;
  const type = String(hotspot.type ?? '');
  return type.charAt(0).toUpperCase() + type.slice(1);
}

export interface HotspotIconEntry {
  name: string;
  label: string;
  /** Lucide glyph name. */
  glyph: string;
}

function icon(name: string, glyph: string, label?: string): HotspotIconEntry {
  return { name, glyph, label: label ?? name.charAt(0).toUpperCase() + name.slice(1) };
}

/** The marker icons, in picker order. */
export const HOTSPOT_ICONS: readonly HotspotIconEntry[] = [
  icon('default', 'CircleDot'),
  icon('target', 'LocateFixed'),
  icon('go', 'ChevronsUp'),
  icon('info', 'Info'),
  icon('text', 'FileText'),
  icon('image', 'Image'),
  icon('video', 'Video'),
  icon('audio', 'Music'),
  icon('document', 'FileText', 'Doc'),
  icon('object', 'Box', '3D'),
  icon('pin', 'MapPin'),
  icon('star', 'Star'),
  icon('flag', 'Flag'),
  icon('warning', 'TriangleAlert', 'Alert'),
  icon('camera', 'Camera'),
  icon('play', 'CirclePlay'),
  icon('view', 'Eye'),
  icon('tool', 'Wrench'),
  icon('help', 'CircleHelp'),
  icon('building', 'Building2'),
  icon('home', 'House'),
  icon('door', 'DoorOpen'),
  icon('sofa', 'Sofa', 'Furniture'),
  icon('bed', 'Bed', 'Bedroom'),
  icon('dining', 'Utensils'),
  icon('parking', 'Car'),
  icon('people', 'Users'),
  icon('safety', 'ShieldCheck'),
  icon('lighting', 'Lightbulb'),
  icon('wifi', 'Wifi'),
  icon('climate', 'Thermometer'),
  icon('sound', 'Volume2'),
  icon('lock', 'Lock'),
  icon('key', 'Key'),
  icon('phone', 'Phone', 'Contact'),
  icon('hours', 'Clock'),
  icon('compass', 'Compass', 'Orientation'),
  icon('package', 'Package', 'Storage'),
  icon('factory', 'Factory', 'Industrial'),
  icon('hardhat', 'HardHat', 'Construction'),
  icon('recycle', 'Recycle', 'Sustainability'),
  icon('water', 'Droplet'),
  icon('power', 'Zap'),
  icon('infinity', 'Infinity'),
  icon('directions', 'Move', '4 Directions'),
  icon('arrow-up', 'ArrowUp', 'Arrow Up'),
  icon('arrow-down', 'ArrowDown', 'Arrow Down'),
  icon('arrow-left', 'ArrowLeft', 'Arrow Left'),
  icon('arrow-right', 'ArrowRight', 'Arrow Right'),
  icon('cpu', 'Cpu', 'CPU'),
  icon('circuit', 'CircuitBoard'),
  icon('harddrive', 'HardDrive', 'Hard Drive'),
  icon('server', 'Server'),
  icon('gear', 'Cog'),
  icon('plug', 'PlugZap'),
  icon('memory', 'MemoryStick'),
  icon('antenna', 'Antenna'),
  icon('website', 'Globe'),
  icon('link', 'ExternalLink'),
];

/** The icon-table entry of a name, or undefined. */
export function hotspotIconEntry(name: unknown): HotspotIconEntry | undefined {
  return typeof name === 'string' ? HOTSPOT_ICONS.find((entry) => entry.name === name) : undefined;
}

/** Icons whose label contains the query, case-insensitively (the picker's search). */
export function searchHotspotIcons(query: string): HotspotIconEntry[] {
  const q = query.trim().toLowerCase();
  return q ? HOTSPOT_ICONS.filter((entry) => entry.label.toLowerCase().includes(q)) : [...HOTSPOT_ICONS];
}

/**
 * The icon name a hotspot shows: its `iconName` when that is in the table and not `default`, else its
 * type's own icon name. (A custom image, `iconAssetId`, is drawn instead when set.)
 */
export function hotspotIconName(hotspot: Pick<Hotspot, 'type' | 'iconName'>): string {
  const name = hotspot.iconName;
  if (name && name !== 'default' && hotspotIconEntry(name)) return name;
  return hotspotTypeInfo(hotspot.type)?.iconName ?? 'info';
}

/** The Lucide glyph the editor shows for a hotspot (landmarks show the Landmark glyph by default). */
export function hotspotGlyph(hotspot: Pick<Hotspot, 'type' | 'iconName'> & { callout?: unknown; polygon?: unknown }): string {
  const name = hotspot.iconName;
  const entry = name && name !== 'default' ? hotspotIconEntry(name) : undefined;
  if (entry) return entry.glyph;
  if (hotspot.type === 'info' && isRecord(hotspot.callout) && !(Array.isArray(hotspot.polygon) && hotspot.polygon.length >= 3)) {
    return LANDMARK_TYPE_INFO.glyph;
  }
  return hotspotTypeInfo(hotspot.type)?.glyph ?? 'Info';
}

/** Colour swatches offered for `iconColor`, in order. */
export const HOTSPOT_COLOR_SWATCHES: readonly string[] = [
  '#f59e0b',
  '#0f766e',
  '#2563eb',
  '#7c3aed',
  '#db2777',
  '#475569',
  '#dc2626',
  '#16a34a',
  '#0891b2',
  '#111827',
];

/** True for the media types `image`, `video`, `audio`, `document` and `object`. */
export function isMediaHotspotType(type: unknown): boolean {
  return (MEDIA_HOTSPOT_TYPES as readonly unknown[]).includes(type);
}
