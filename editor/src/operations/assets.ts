// Deleting an asset from the library: only an asset nothing refers to can go.

import type { TourDocument } from '../model.ts';
import { referencedAssetIds } from '../model.ts';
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
