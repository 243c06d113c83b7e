import { X } from 'lucide-react';
import { useEscapeKey } from '../../ui/DialogLayer.tsx';
import { ModelAssetViewer } from './ModelAssetViewer.tsx';

/** A model view filling a modal dialog; Escape or Close leaves it. */
export function FullscreenModelViewer({ label, source, onClose }: { label: string; source: string; onClose: () => void }) {
  useEscapeKey(onClose);
  return (
    <div className="modal-backdrop model-fullscreen-backdrop">
      <div className="model-fullscreen" role="dialog" aria-modal="true" aria-label={`Fullscreen 3D model viewer for ${label}`}>
        <header className="model-fullscreen-head">
          <div>
            <p className="eyebrow">3D model</p>
            <h2>{label}</h2>
          </div>
          <button type="button" className="btn btn-small" onClick={onClose}>
            <X size={14} /> Close
          </button>
        </header>
        <ModelAssetViewer label={label} source={source} />
      </div>
    </div>
  );
}
