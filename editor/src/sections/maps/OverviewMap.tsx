import { useRef, useState } from 'react';
import { ChevronDown, ChevronRight, Lock } from 'lucide-react';
import type { TourScene } from '../../model.ts';
import { assetLoadableUrl, isVideoPanoramaAsset } from '../../model.ts';
import { useSession, useTourDocument, useUi } from '../../shared/hooks.ts';
import { useBooleanPreference } from '../../shared/preferences.ts';
import { moveHotspotOnOverview, overviewPoint } from './overviewMap.ts';
import './maps.css';

/** Pointer travel before a press on a hotspot dot becomes a drag. */
const DRAG_THRESHOLD_PX = 4;

/** The active scene laid out flat with its hotspots; unlocked hotspots can be dragged to move them. */
export function OverviewMap({ scene }: { scene: TourScene }) {
  const session = useSession();
  const document = useTourDocument();
  const selectedId = useUi((ui) => ui.selectedHotspotId);
  const [open, setOpen] = useBooleanPreference('vrt-editor-overview-expanded', false);
  const frame = useRef<HTMLDivElement>(null);
  const drag = useRef<{ id: string; x: number; y: number; moving: boolean } | null>(null);
  const [preview, setPreviewState] = useState<{ id: string; x: number; y: number } | null>(null);
  const latest = useRef(preview);
  const setPreview = (next: typeof preview) => {
    latest.current = next;
    setPreviewState(next);
  };
  const panorama = document.assets.find((a) => a.id === scene.panoramaAssetId);
  const picture = panorama && !isVideoPanoramaAsset(panorama) ? assetLoadableUrl(panorama) : undefined;

  const fraction = (event: { clientX: number; clientY: number }) => {
    const box = frame.current!.getBoundingClientRect();
    return { x: (event.clientX - box.left) / box.width, y: (event.clientY - box.top) / box.height };
  };
  const end = () => {
    const d = drag.current;
    const at = latest.current;
    drag.current = null;
    setPreview(null);
    if (d?.moving && at) session.apply(moveHotspotOnOverview(session.getState().document, scene.id, d.id, at.x, at.y));
  };

  return (
    <section className="overview-map">
      <button type="button" className="area-toggle overview-toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
        {open ? <ChevronDown size={14} /> : <ChevronRight size={14} />} Overview map
      </button>
      {open && (
        <div
          className="overview-frame"
          ref={frame}
          style={picture ? { backgroundImage: `url("${picture}")` } : undefined}
          data-testid="overview-map"
          onPointerMove={(event) => {
            const d = drag.current;
            if (!d) return;
            if (!d.moving && Math.hypot(event.clientX - d.x, event.clientY - d.y) <= DRAG_THRESHOLD_PX) return;
            d.moving = true;
            setPreview({ id: d.id, ...fraction(event) });
          }}
          onPointerUp={end}
          onPointerCancel={end}
        >
          {scene.hotspots.map((h) => {
            const at = preview?.id === h.id ? preview : overviewPoint(h.position.yaw, h.position.pitch);
            return (
              <button
                key={h.id}
                type="button"
                className={`overview-dot ${h.id === selectedId ? 'selected' : ''} ${h.locked ? 'locked' : ''}`}
                style={{ left: `${Math.min(1, Math.max(0, at.x)) * 100}%`, top: `${Math.min(1, Math.max(0, at.y)) * 100}%` }}
                title={h.locked ? `${h.label} (locked)` : h.label}
                aria-label={`Hotspot ${h.label}`}
                onPointerDown={(event) => {
                  event.preventDefault();
                  session.selectHotspot(h.id);
                  if (h.locked) return;
                  (event.currentTarget as Element).setPointerCapture?.(event.pointerId);
                  drag.current = { id: h.id, x: event.clientX, y: event.clientY, moving: false };
                }}
              >
                {h.locked && <Lock size={8} />}
              </button>
            );
          })}
        </div>
      )}
    </section>
  );
}
