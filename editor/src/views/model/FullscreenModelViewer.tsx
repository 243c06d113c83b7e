import { useRef } from 'react';
import { createPortal } from 'react-dom';
import { X } from 'lucide-react';
import { useEscapeKey } from '../../escapeKey.ts';
import { useModalFocus } from '../../modalFocus.ts';
import { ModelAssetViewer } from './ModelAssetViewer.tsx';

/**
 * A model view filling a modal dialog; Escape or Close leaves it. It is drawn at the top of the page, so
 * that no box it was opened from (a blurred preview makes its own frame for fixed layers) holds it small.
 */
export function FullscreenModelViewer({ label, source, onClose }: { label: string; source: string; onClose: () => void }) {
  useEscapeKey(onClose);
  const dialog = useRef<HTMLDivElement>(null);
  const close = useRef<HTMLButtonElement>(null);
  useModalFocus(dialog, close);
  return createPortal(
    <div className="modal-backdrop model-fullscreen-backdrop">
      <div ref={dialog} className="model-fullscreen" role="dialog" aria-modal="true" aria-label={`Fullscreen 3D model viewer for ${label}`} tabIndex={-1}>
        <header className="model-fullscreen-head">
          <div>
            <p className="eyebrow">3D model</p>
            <h2>{label}</h2>
          </div>
          <button ref={close} type="button" className="btn btn-small" onClick={onClose}>
            <X size={14} /> Close
          </button>
        </header>
        <ModelAssetViewer label={label} source={source} />
      </div>
    </div>,
    document.body,
  );
}
