import { describe, expect, it } from 'vitest';
import { brochureHotspot, galleryHotspot } from './panelHotspots.ts';

describe('contact rail panels', () => {
  it.each([
    [['a'], 10, '1 photo', 10],
    [['a', 'b', 'c'], 190, '3 photos', -170],
    [['a', 'b'], -540, '2 photos', 180],
    [['a'], Number.NaN, '1 photo', 0],
  ])('gallery of %j at yaw %d', (ids, yaw, description, expectedYaw) => {
    const hotspot = galleryHotspot(ids, yaw);
    expect(hotspot).toMatchObject({ id: 'contact-gallery', title: 'Gallery', description, assetId: 'a', popupSize: 'large' });
    expect(hotspot.gallery?.map((entry) => entry.assetId)).toEqual(ids.slice(1));
    expect(hotspot.position).toEqual({ yaw: expectedYaw, pitch: 0 });
  });

  it.each([
    ['Price list.pdf', 'Price list'],
    ['archive.v2.pdf', 'archive.v2'],
    ['.pdf', 'Brochure'],
    ['', 'Brochure'],
  ])('brochure named %j is titled %j', (name, title) => {
    expect(brochureHotspot({ id: 'doc', name }, 0)).toMatchObject({ id: 'contact-brochure', label: 'Brochure', title, description: 'Brochure', assetId: 'doc' });
  });
});
