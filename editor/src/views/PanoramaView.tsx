// The React side of the panorama view: one viewer per mounted element, told which scene to show.

import { useEffect, useRef, useState } from 'react';
import { AlertTriangle, ImageOff } from 'lucide-react';
import type { TourAsset, TourScene, ViewState } from '../model.ts';
import { panoramaShapeWarning } from '../import/pictures.ts';
import { PanoramaViewer } from './panorama/PanoramaViewer.ts';
import type { LoadOutcome } from './panorama/picture.ts';

export interface PanoramaViewProps {
  scene: TourScene;
  asset: TourAsset | undefined;
  onCamera?: (view: ViewState) => void;
  onReady?: () => void;
}

export default function PanoramaView({ scene, asset, onCamera, onReady }: PanoramaViewProps) {
  const hostRef = useRef<HTMLDivElement | null>(null);
  const viewerRef = useRef<PanoramaViewer | null>(null);
  const latest = useRef({ asset, onCamera, onReady });
  latest.current = { asset, onCamera, onReady };
  const [failed, setFailed] = useState(false);
  const [shapeWarning, setShapeWarning] = useState<string | null>(null);

  useEffect(() => {
    const host = hostRef.current;
    if (!host) return;
    const onPicture = (outcome: LoadOutcome) => {
      const shown = latest.current.asset;
      host.dataset.source = outcome.source;
      host.dataset.ready = 'true';
      setFailed(outcome.source === 'error');
      setShapeWarning(outcome.source === 'media' && outcome.size && shown ? panoramaShapeWarning(shown.name, outcome.size) : null);
      latest.current.onReady?.();
    };
    try {
      viewerRef.current = new PanoramaViewer(host, { onPose: (pose) => latest.current.onCamera?.(pose), onPicture });
    } catch {
      host.dataset.webgl = 'unavailable';
      latest.current.onReady?.();
      return;
    }
    return () => {
      viewerRef.current?.dispose();
      viewerRef.current = null;
      delete host.dataset.ready;
    };
  }, []);

  useEffect(() => {
    const viewer = viewerRef.current;
    const host = hostRef.current;
    if (!viewer || !host) return;
    if (viewer.show(scene, asset)) {
      delete host.dataset.ready;
      setFailed(false);
      setShapeWarning(null);
    }
  }, [scene, asset]);

  return (
    <div ref={hostRef} className="panorama-canvas" data-testid="panorama-view">
      {failed && (
        <div className="panorama-card" role="alert" data-testid="panorama-error">
          <ImageOff size={22} />
          <strong>Panorama could not be displayed</strong>
          <span>Reassign the original image from Assets and try again.</span>
        </div>
      )}
      {!failed && shapeWarning && (
        <div className="panorama-note" role="status" data-testid="panorama-shape-warning">
          <AlertTriangle size={14} /> {shapeWarning}
        </div>
      )}
    </div>
  );
}
