// The React side of the panorama view: one viewer per mounted element, told which scene to show, which
// hotspot is selected and where to turn, and handing the author's gestures to the editor's callbacks.

import { useCallback, useEffect, useRef, useState } from 'react';
import { AlertTriangle, Compass, ImageOff, Loader2 } from 'lucide-react';
import { isVideoPanoramaAsset, type TourAsset, type TourScene } from '../model.ts';
import { panoramaShapeWarning } from '../import/pictures.ts';
import { PanoramaViewer, type FocusRequest, type PanoramaCallbacks } from './panorama/PanoramaViewer.ts';
import type { LoadOutcome } from './panorama/picture.ts';
import { HotspotContentPreview, previewSide } from './HotspotContentPreview.tsx';
import '../../../player/runtime/hotspots/hotspots.css';
import '../../../player/present/shapes.css';
import './panorama/panorama.css';

export type { FocusRequest, PanoramaCallbacks };

export interface PanoramaViewProps extends PanoramaCallbacks {
  scene: TourScene;
  /** The scene's panorama asset. */
  asset: TourAsset | undefined;
  /** The project's assets (marker pictures, content shown in the preview). */
  assets: readonly TourAsset[];
  selectedHotspotId: string | null;
  focusRequest?: FocusRequest | null;
  onReady?: () => void;
}

/** What the label at the bottom right says the scene shows. */
function sourceLabel(outcome: LoadOutcome['source'] | null, asset: TourAsset | undefined): string {
  if (outcome === 'placeholder') return '360 Three.js Preview';
  return isVideoPanoramaAsset(asset) ? '360 Video' : 'Imported 360 Panorama';
}

export default function PanoramaView(props: PanoramaViewProps) {
  const { scene, asset, assets, selectedHotspotId, focusRequest } = props;
  const hostRef = useRef<HTMLDivElement | null>(null);
  const viewerRef = useRef<PanoramaViewer | null>(null);
  const latest = useRef(props);
  latest.current = props;
  // The content preview stands on the side away from the selected hotspot as the view looks now; the
  // view's turns render this component again only when that side flips.
  const viewYaw = useRef(0);
  const [, setPreviewSideShown] = useState<'left' | 'right'>('right');
  const callbacks = useRef<PanoramaCallbacks>(props);
  callbacks.current = {
    ...props,
    onCameraPoseChange(pose) {
      viewYaw.current = pose.yaw;
      const shown = latest.current.scene.hotspots.find((h) => h.id === latest.current.selectedHotspotId);
      if (shown) setPreviewSideShown(previewSide(shown, pose.yaw));
      latest.current.onCameraPoseChange?.(pose);
    },
  };
  const [outcome, setOutcome] = useState<LoadOutcome['source'] | null>(null);
  const [shapeWarning, setShapeWarning] = useState<string | null>(null);

  useEffect(() => {
    const host = hostRef.current;
    if (!host) return;
    const onPicture = (loaded: LoadOutcome) => {
      const shown = latest.current.asset;
      host.dataset.source = loaded.source;
      host.dataset.ready = 'true';
      setOutcome(loaded.source);
      setShapeWarning(loaded.source === 'media' && loaded.size && shown ? panoramaShapeWarning(shown.name, loaded.size) : null);
      latest.current.onReady?.();
    };
    try {
      viewerRef.current = new PanoramaViewer(host, { onPicture, callbacks: () => callbacks.current });
      viewYaw.current = viewerRef.current.currentPose.yaw;
      viewerRef.current.skipFocus(latest.current.focusRequest);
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
    if (viewer.show(scene, asset, assets, selectedHotspotId)) {
      delete host.dataset.ready;
      setOutcome(null);
      setShapeWarning(null);
    }
  }, [scene, asset, assets, selectedHotspotId]);

  const placing = Boolean(props.onPlaceHotspot);
  useEffect(() => viewerRef.current?.setPlacing(placing), [placing]);
  useEffect(() => viewerRef.current?.focus(focusRequest), [focusRequest]);

  const closePreview = useCallback(() => latest.current.onSelectHotspot?.(null), []);
  const selected = scene.hotspots.find((h) => h.id === selectedHotspotId);
  return (
    <div ref={hostRef} className="panorama-canvas" data-testid="panorama-view">
      {outcome === null && (
        <div className="panorama-status" role="status">
          <Loader2 size={18} className="spin" /> Loading panorama
        </div>
      )}
      {outcome === 'error' && (
        <div className="panorama-card" role="alert" data-testid="panorama-error">
          <ImageOff size={22} />
          <strong>Panorama could not be displayed</strong>
          <span>Reassign the original image from Assets and try again.</span>
        </div>
      )}
      {outcome !== 'error' && shapeWarning && (
        <div className="panorama-note" role="status" data-testid="panorama-shape-warning">
          <AlertTriangle size={14} /> {shapeWarning}
        </div>
      )}
      <div className="pano-info-chip" data-testid="scene-info-chip">
        <Compass size={13} /> {Math.round(scene.initialView?.yaw ?? 0)} deg
      </div>
      <div className="pano-source-label" data-testid="scene-source-label">
        {sourceLabel(outcome, asset)}
      </div>
      {selected && (
        <HotspotContentPreview hotspot={selected} side={previewSide(selected, viewYaw.current)} assets={assets} onClose={closePreview} />
      )}
    </div>
  );
}
