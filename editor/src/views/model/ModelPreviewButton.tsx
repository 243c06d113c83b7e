import { useState } from 'react';
import { Rotate3d } from 'lucide-react';
import type { TourAsset } from '../../model.ts';
import { assetLoadableUrl } from '../../model.ts';
import { FullscreenModelViewer } from './FullscreenModelViewer.tsx';

/** A button that opens a 3D model asset in the full-screen model view. */
export function ModelPreviewButton({ asset }: { asset: TourAsset }) {
  const [open, setOpen] = useState(false);
  const source = assetLoadableUrl(asset);
  if (!source) return null;
  return (
    <>
      <button type="button" className="icon-btn small" title={`View ${asset.name} in 3D`} aria-label={`View ${asset.name} in 3D`} onClick={() => setOpen(true)}>
        <Rotate3d size={14} />
      </button>
      {open && <FullscreenModelViewer label={asset.name} source={source} onClose={() => setOpen(false)} />}
    </>
  );
}
