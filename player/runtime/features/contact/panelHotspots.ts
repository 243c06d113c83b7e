// The information panels the contact rail opens: the gallery and the brochure, shown as a picture or
// document hotspot made on the spot, facing the direction the visitor looks.

import type { DocumentHotspot, ImageHotspot, TourAsset } from '../../../../document/index.ts';

/** A yaw wrapped into −180…180 (a non-finite yaw counts as 0). */
function wrappedYaw(yaw: number): number {
  if (!Number.isFinite(yaw)) return 0;
  const wrapped = ((((yaw + 180) % 360) + 360) % 360) - 180;
  return wrapped === -180 ? 180 : wrapped;
}

/** The gallery panel: the first picture with the others as its gallery. */
export function galleryHotspot(assetIds: readonly string[], yaw: number): ImageHotspot {
  const [first, ...rest] = assetIds;
  return {
    id: 'contact-gallery',
    type: 'image',
    label: 'Gallery',
    title: 'Gallery',
    description: assetIds.length === 1 ? '1 photo' : `${assetIds.length} photos`,
    assetId: first ?? '',
    gallery: rest.map((assetId) => ({ assetId })),
    popupSize: 'large',
    position: { yaw: wrappedYaw(yaw), pitch: 0 },
  };
}

/** The brochure panel, titled with the document's name without its file extension. */
export function brochureHotspot(asset: Pick<TourAsset, 'id' | 'name'>, yaw: number): DocumentHotspot {
  const name = typeof asset.name === 'string' ? asset.name.replace(/\.[^./\\]*$/, '').trim() : '';
  return {
    id: 'contact-brochure',
    type: 'document',
    label: 'Brochure',
    title: name || 'Brochure',
    description: 'Brochure',
    assetId: asset.id,
    popupSize: 'large',
    position: { yaw: wrappedYaw(yaw), pitch: 0 },
  };
}
