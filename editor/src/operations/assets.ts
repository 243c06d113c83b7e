// The asset library: how each asset is used, renaming, and deleting (only an asset nothing refers to can go).

import type { Hotspot, TourAsset, TourDocument } from '../model.ts';
import { referencedAssetIds, UNTITLED_ASSET_NAME } from '../model.ts';
import { plural } from '../words.ts';
import { edit } from './result.ts';
import type { Confirmation, EditResult } from './result.ts';

/** The refusal for an asset in use, else the question to ask; null when the asset does not exist. */
export function deleteAssetConfirmation(document: TourDocument, assetId: string): { refusal: string } | Confirmation | null {
  const asset = document.assets.find((a) => a.id === assetId);
  if (!asset) return null;
  if (referencedAssetIds(document).has(assetId)) return { refusal: `${asset.name} is in use and cannot be deleted` };
  return { title: 'Delete asset?', message: `Delete unused asset "${asset.name}"?`, confirmLabel: 'Delete' };
}

/** Removes an unused asset; an asset in use stays (null). */
export function deleteAsset(document: TourDocument, assetId: string): EditResult | null {
  const asset = document.assets.find((a) => a.id === assetId);
  if (!asset || referencedAssetIds(document).has(assetId)) return null;
  return edit({ ...document, assets: document.assets.filter((a) => a.id !== assetId) }, `Deleted ${asset.name}`);
}

/** What uses an asset: scenes (as panorama), hotspots (media, 3D view or marker image) and floor plans. */
export interface AssetUsage {
  scenes: number;
  hotspots: number;
  floorplans: number;
  /** Referenced anywhere in the document, these three included. */
  inUse: boolean;
}

/** Every asset a hotspot shows: its media, marker picture, info picture, 3D view and gallery pictures. */
function hotspotAssetIds(hotspot: Hotspot): unknown[] {
  const record = hotspot as unknown as Record<string, unknown>;
  const gallery = Array.isArray(record.gallery) ? (record.gallery as Array<{ assetId?: unknown }>).map((entry) => entry?.assetId) : [];
  return [record.assetId, record.objectAssetId, record.iconAssetId, record.imageAssetId, ...gallery];
}

export function assetUsage(document: TourDocument, assetId: string, referenced = referencedAssetIds(document)): AssetUsage {
  const scenes = document.scenes.filter((s) => s.panoramaAssetId === assetId).length;
  let hotspots = 0;
  for (const scene of document.scenes) {
    for (const hotspot of scene.hotspots) if (hotspotAssetIds(hotspot).includes(assetId)) hotspots += 1;
  }
  const floorplans = document.floorplans.filter((f) => f.assetId === assetId).length;
  return { scenes, hotspots, floorplans, inUse: referenced.has(assetId) };
}

/** The library's usage line: the counts, else "Used in tour settings" or "Unused". */
export function assetUsageText(usage: AssetUsage): string {
  const parts: string[] = [];
  if (usage.scenes) parts.push(`${usage.scenes} ${plural(usage.scenes, 'scene')}`);
  if (usage.hotspots) parts.push(`${usage.hotspots} ${plural(usage.hotspots, 'hotspot')}`);
  if (usage.floorplans) parts.push(`${usage.floorplans} ${plural(usage.floorplans, 'floor plan')}`);
  if (parts.length) return parts.join(', ');
  return usage.inUse ? 'Used in tour settings' : 'Unused';
}

/** The size column: kilobytes (at least 1), or "Generated" for an asset without a size. */
export const assetSizeText = (asset: TourAsset): string =>
  asset.sizeBytes ? `${Math.max(1, Math.round(asset.sizeBytes / 1024)).toLocaleString('en-US')} KB` : 'Generated';

/** Renames an asset (when the name field is left); no edit when the name stays the same. */
export function renameAsset(document: TourDocument, assetId: string, text: string): EditResult | null {
  const asset = document.assets.find((a) => a.id === assetId);
  const name = text.trimStart() || UNTITLED_ASSET_NAME;
  if (!asset || asset.name === name) return null;
  return edit({ ...document, assets: document.assets.map((a) => (a.id === assetId ? { ...a, name } : a)) }, `Renamed asset to ${name}`);
}
