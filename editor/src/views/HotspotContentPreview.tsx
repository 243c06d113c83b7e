// The content of the selected hotspot beside the panorama, as visitors will open it: an info point's
// title, picture and text, or a media hotspot's picture gallery, video, sound, document or model. It
// stands on the side away from the hotspot so the hotspot stays in sight.

import { memo, useState } from 'react';
import { ChevronLeft, ChevronRight, FileText, X } from 'lucide-react';
import { assetLoadableUrl, richTextToHtml, shortestYawDelta, type Hotspot, type InfoHotspot, type MediaHotspot, type TourAsset } from '../model.ts';
import { sameApartFromPosition } from './hotspotLook.ts';
import { FullscreenModelViewer } from './model/FullscreenModelViewer.tsx';
import { ModelAssetViewer } from './model/ModelAssetViewer.tsx';

export interface HotspotContentPreviewProps {
  hotspot: Hotspot;
  /** The side it stands on (`previewSide` as the view looks now). */
  side: 'left' | 'right';
  assets: readonly TourAsset[];
  onClose(): void;
}

/**
 * Left when the hotspot is to the right of where the view looks (a view looking straight ahead at yaw 0:
 * a yaw above 0), else right; so also near the seam behind the start the aside leaves the hotspot free.
 */
export function previewSide(hotspot: Hotspot, viewYaw = 0): 'left' | 'right' {
  return shortestYawDelta(viewYaw, Number(hotspot.position?.yaw) || 0) > 0 ? 'left' : 'right';
}

const findAsset = (assets: readonly TourAsset[], id: string | undefined) => (id ? assets.find((a) => a.id === id) : undefined);

function Description({ text, fallback }: { text: string | undefined; fallback: string }) {
  return text?.trim() ? (
    <div className="pano-preview-text" dangerouslySetInnerHTML={{ __html: richTextToHtml(text) }} />
  ) : (
    <p className="pano-preview-text muted">{fallback}</p>
  );
}

function Gallery({ entries, assets }: { entries: { assetId: string; caption?: string }[]; assets: readonly TourAsset[] }) {
  const [index, setIndex] = useState(0);
  const at = Math.min(index, entries.length - 1);
  const entry = entries[at];
  const url = assetLoadableUrl(findAsset(assets, entry.assetId));
  const step = (by: number) => setIndex((at + by + entries.length) % entries.length);
  return (
    <figure className="pano-preview-gallery">
      {url ? <img src={url} alt={entry.caption ?? ''} /> : <p className="muted">Media file is not available.</p>}
      {entries.length > 1 && (
        <div className="pano-preview-gallery-bar">
          <button type="button" className="icon-btn" aria-label="Previous picture" onClick={() => step(-1)}>
            <ChevronLeft size={16} />
          </button>
          <span>
            {at + 1} / {entries.length}
          </span>
          <button type="button" className="icon-btn" aria-label="Next picture" onClick={() => step(1)}>
            <ChevronRight size={16} />
          </button>
        </div>
      )}
      {entry.caption && <figcaption>{entry.caption}</figcaption>}
    </figure>
  );
}

/** A model in its 3D view, with the full-screen form one button away. */
function ModelView({ asset, label }: { asset: TourAsset | undefined; label: string }) {
  const [full, setFull] = useState<{ label: string; source: string } | null>(null);
  return (
    <>
      <ModelAssetViewer source={assetLoadableUrl(asset)} label={label} onOpenFullscreen={setFull} />
      {full && <FullscreenModelViewer label={full.label} source={full.source} onClose={() => setFull(null)} />}
    </>
  );
}

function ModelSection({ asset, label }: { asset: TourAsset | undefined; label: string }) {
  return (
    <section className="pano-preview-model">
      <h4>3D view</h4>
      {assetLoadableUrl(asset) ? (
        <ModelView asset={asset} label={label} />
      ) : (
        <p className="muted">3D model is attached, but the preview file is not available. Upload it again to restore preview.</p>
      )}
    </section>
  );
}

function InfoContent({ hotspot, assets }: { hotspot: InfoHotspot; assets: readonly TourAsset[] }) {
  const picture = assetLoadableUrl(findAsset(assets, hotspot.imageAssetId));
  return (
    <>
      <h3>{hotspot.title || hotspot.label}</h3>
      {picture && <img className="pano-preview-picture" src={picture} alt="" />}
      <Description text={hotspot.description} fallback="No description added yet." />
      {hotspot.objectAssetId && <ModelSection asset={findAsset(assets, hotspot.objectAssetId)} label={hotspot.title || hotspot.label} />}
    </>
  );
}

function MediaBody({ hotspot, asset, assets }: { hotspot: MediaHotspot; asset: TourAsset | undefined; assets: readonly TourAsset[] }) {
  const url = assetLoadableUrl(asset);
  if (hotspot.type === 'image') {
    const entries = hotspot.gallery?.length ? hotspot.gallery : [{ assetId: hotspot.assetId, caption: hotspot.caption }];
    return <Gallery entries={entries} assets={assets} />;
  }
  if (!url) return <p className="muted">Media file is not available.</p>;
  switch (hotspot.type) {
    case 'video':
      return <video src={url} controls playsInline autoPlay={Boolean(hotspot.autoplay)} loop={Boolean(hotspot.loop)} muted={Boolean(hotspot.muted)} />;
    case 'audio':
      return <audio src={url} controls />;
    case 'document':
      return (
        <div className="pano-preview-document">
          <FileText size={22} />
          <span>{asset?.name}</span>
          <a href={url} target="_blank" rel="noreferrer">
            Open document
          </a>
        </div>
      );
    case 'object':
      return <ModelView asset={asset} label={hotspot.title || hotspot.label} />;
  }
}

function MediaContent({ hotspot, assets }: { hotspot: MediaHotspot; assets: readonly TourAsset[] }) {
  const asset = findAsset(assets, hotspot.assetId);
  return (
    <>
      <h3>{hotspot.title || hotspot.label}</h3>
      <MediaBody hotspot={hotspot} asset={asset} assets={assets} />
      <Description text={hotspot.description} fallback="Add a short description so visitors know why this media matters." />
      {asset && <p className="pano-preview-asset small muted">{asset.name}</p>}
    </>
  );
}

/**
 * Whether the preview of one version of a hotspot looks the same as of another: moving it only matters
 * when it changes the side the preview stands on (so a drag does not redraw its content on every step).
 */
export function samePreview(a: HotspotContentPreviewProps, b: HotspotContentPreviewProps): boolean {
  if (a.assets !== b.assets || a.onClose !== b.onClose) return false;
  return a.side === b.side && sameApartFromPosition(a.hotspot, b.hotspot);
}

export const HotspotContentPreview = memo(function HotspotContentPreview({ hotspot, assets, onClose, side }: HotspotContentPreviewProps) {
  if (hotspot.type === 'navigation' || hotspot.type === 'text') return null;
  const size = hotspot.popupSize || 'medium';
  return (
    <aside className={`pano-preview ${side} size-${size}`} data-testid="hotspot-content-preview" onPointerDown={(e) => e.stopPropagation()}>
      <button type="button" className="btn pano-preview-close" aria-label="Close hotspot content" onClick={onClose}>
        <X size={14} /> Close
      </button>
      {hotspot.type === 'info' ? <InfoContent hotspot={hotspot} assets={assets} /> : <MediaContent hotspot={hotspot} assets={assets} />}
    </aside>
  );
}, samePreview);
