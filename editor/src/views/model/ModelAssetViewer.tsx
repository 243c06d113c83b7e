// The model view's React side: a 3D view of a glTF model with its explode toggle and part labels. The
// three.js stage is loaded on demand, so this component costs nothing until a model is shown.

import { useEffect, useRef, useState } from 'react';
import { Box, Layers, Loader2, Maximize2 } from 'lucide-react';
import type { ModelStage } from './ModelStage.ts';
import './model.css';

export interface ModelAssetViewerProps {
  source: string | undefined;
  label: string;
  compact?: boolean;
  onOpenFullscreen?: (model: { label: string; source: string }) => void;
}

export function ModelAssetViewer({ source, label, compact, onOpenFullscreen }: ModelAssetViewerProps) {
  const host = useRef<HTMLDivElement>(null);
  const stage = useRef<ModelStage | null>(null);
  const [loading, setLoading] = useState(true);
  const [explodable, setExplodable] = useState(false);
  const [exploded, setExploded] = useState(false);
  const [hover, setHover] = useState<{ label: string; x: number; y: number } | null>(null);

  useEffect(() => {
    if (!source || !host.current) return;
    let live = true;
    setLoading(true);
    setExplodable(false);
    setExploded(false);
    setHover(null);
    const element = host.current;
    void import('./ModelStage.ts').then(({ ModelStage }) => {
      if (!live) return;
      try {
        stage.current = new ModelStage(element, Boolean(compact), {
          onLoaded: (canExplode) => {
            if (!live) return;
            setLoading(false);
            setExplodable(canExplode);
            element.dataset.ready = 'true';
          },
          onHover: (next) => live && setHover(next),
        });
        void stage.current.load(source);
      } catch {
        setLoading(false);
      }
    });
    return () => {
      live = false;
      stage.current?.dispose();
      stage.current = null;
      delete element.dataset.ready;
    };
  }, [source, compact]);

  useEffect(() => stage.current?.setExploded(exploded), [exploded]);

  if (!source) {
    return (
      <div className="model-missing">
        <Box size={22} /> 3D model is not available.
      </div>
    );
  }
  return (
    <div className={`model-viewer ${compact ? 'compact' : ''}`} aria-label={`3D model viewer for ${label}`} data-exploded={exploded || undefined}>
      <div className="model-canvas" ref={host} data-testid="model-canvas" />
      {loading && (
        <div className="model-loading" role="status">
          <Loader2 size={16} className="spin" /> Loading 3D model
        </div>
      )}
      {hover && (
        <div className="model-part-label" style={{ left: hover.x, top: hover.y }} data-testid="model-part-label">
          {hover.label}
        </div>
      )}
      {!compact && (
        <div className="model-bar">
          <span className="model-hint">{exploded ? 'Hover over a part to see its name' : 'Drag to rotate, scroll to zoom'}</span>
          {explodable && (
            <button type="button" className="btn btn-small" onClick={() => setExploded(!exploded)}>
              <Layers size={14} /> {exploded ? 'Show assembled view' : 'Show exploded view'}
            </button>
          )}
          {onOpenFullscreen && (
            <button type="button" className="btn btn-small" onClick={() => onOpenFullscreen({ label, source })}>
              <Maximize2 size={14} /> Full screen
            </button>
          )}
        </div>
      )}
    </div>
  );
}
