import { useRef, useState } from 'react';
import type { PointerEvent as ReactPointerEvent } from 'react';
import type { FloorplanMarker, TourDocument, TourFloorplan } from '../../model.ts';
import { floorplanPinColor, floorplanPinNumber, sceneThumbnailUrl } from '../../model.ts';
import { bearingOnPicture, coneHeading, wholeDegrees } from '../../operations/floorplans.ts';

/** Pointer travel before a press on a pin becomes a drag. */
export const PIN_DRAG_THRESHOLD_PX = 6;

type Gesture =
  | { kind: 'pin'; pinId: string; startX: number; startY: number; dragging: boolean }
  | { kind: 'cone'; pinId: string }
  | { kind: 'north' };

interface Preview {
  pinId?: string;
  x?: number;
  y?: number;
  heading?: number;
  north?: number;
}

interface Props {
  document: TourDocument;
  plan: TourFloorplan;
  url: string | undefined;
  selectedPinId: string | null;
  activeSceneId: string | null;
  onAddPin: (x: number, y: number) => void;
  onSelectPin: (pinId: string) => void;
  onMovePin: (pinId: string, x: number, y: number) => void;
  onHeading: (pinId: string, heading: number) => void;
  onNorth: (north: number) => void;
  onOpenScene: (sceneId: string) => void;
}

const sceneYaw = (document: TourDocument, pin: FloorplanMarker) => document.scenes.find((s) => s.id === pin.sceneId)?.initialView?.yaw ?? 0;

/**
 * The map picture with its pins. A click on the picture adds a pin; a pin dragged more than 6 px moves;
 * the selected pin's view cone turns by its handle; the compass needle sets north. Every change is
 * previewed while the pointer moves and reported once on release.
 */
export function PlanPicture({ document, plan, url, selectedPinId, activeSceneId, onAddPin, onSelectPin, onMovePin, onHeading, onNorth, onOpenScene }: Props) {
  const frame = useRef<HTMLDivElement>(null);
  const compass = useRef<HTMLDivElement>(null);
  const gesture = useRef<Gesture | null>(null);
  const [preview, setPreviewState] = useState<Preview | null>(null);
  const latest = useRef<Preview | null>(null);
  const setPreview = (next: Preview | null) => {
    latest.current = next;
    setPreviewState(next);
  };

  const fraction = (event: { clientX: number; clientY: number }) => {
    const box = frame.current!.getBoundingClientRect();
    return { x: (event.clientX - box.left) / box.width, y: (event.clientY - box.top) / box.height };
  };
  const pinCentre = (pin: FloorplanMarker) => {
    const box = frame.current!.getBoundingClientRect();
    return { x: box.left + pin.x * box.width, y: box.top + pin.y * box.height };
  };

  const begin = (event: ReactPointerEvent, next: Gesture) => {
    event.stopPropagation();
    event.preventDefault();
    (event.currentTarget as Element).setPointerCapture?.(event.pointerId);
    gesture.current = next;
  };

  const move = (event: ReactPointerEvent) => {
    const g = gesture.current;
    if (!g) return;
    if (g.kind === 'pin') {
      if (!g.dragging && Math.hypot(event.clientX - g.startX, event.clientY - g.startY) <= PIN_DRAG_THRESHOLD_PX) return;
      g.dragging = true;
      setPreview({ pinId: g.pinId, ...fraction(event) });
    } else if (g.kind === 'cone') {
      const pin = plan.markers.find((m) => m.id === g.pinId);
      if (!pin) return;
      const c = pinCentre(pin);
      setPreview({ pinId: g.pinId, heading: coneHeading(event.clientX - c.x, event.clientY - c.y, sceneYaw(document, pin)) });
    } else {
      const box = compass.current!.getBoundingClientRect();
      setPreview({ north: wholeDegrees(bearingOnPicture(event.clientX - (box.left + box.width / 2), event.clientY - (box.top + box.height / 2))) });
    }
  };

  const end = () => {
    const g = gesture.current;
    gesture.current = null;
    const p = latest.current;
    setPreview(null);
    if (!g) return;
    if (g.kind === 'pin') {
      if (g.dragging && p?.x !== undefined && p.y !== undefined) onMovePin(g.pinId, p.x, p.y);
      else onSelectPin(g.pinId);
    } else if (g.kind === 'cone' && p?.heading !== undefined) onHeading(g.pinId, p.heading);
    else if (g.kind === 'north' && p?.north !== undefined) onNorth(p.north);
  };

  const pinStyle = plan.pinStyle ?? 'dot';
  const color = floorplanPinColor(plan, document);
  const north = preview?.north ?? plan.north;
  return (
    <div className="plan-frame" ref={frame} onPointerMove={move} onPointerUp={end} onPointerCancel={end} style={{ ['--pin-color' as string]: color }}>
      {url ? (
        <img
          className="plan-picture"
          src={url}
          alt={plan.name}
          draggable={false}
          data-testid="plan-picture"
          onClick={(event) => {
            const f = fraction(event);
            onAddPin(f.x, f.y);
          }}
        />
      ) : (
        <p className="muted">The map picture is not available.</p>
      )}
      {north !== undefined && (
        <div className="plan-compass" ref={compass} title="Drag the needle to set north" data-testid="plan-compass">
          <svg viewBox="-50 -50 100 100" style={{ transform: `rotate(${north}deg)` }}>
            <circle r="46" fill="rgba(255,255,255,.9)" stroke="#1f2937" strokeWidth="2" />
            <path d="M 0 -40 L 4.5 0 L -4.5 0 Z" fill="#dc2626" onPointerDown={(e) => begin(e, { kind: 'north' })} className="needle" />
            <path d="M 0 40 L 4.5 0 L -4.5 0 Z" fill="#1f2937" />
            <text y="-24" textAnchor="middle" fontWeight="900" fontSize="16" fill="#1f2937" dominantBaseline="middle">
              N
            </text>
          </svg>
        </div>
      )}
      {plan.markers.map((pin, index) => {
        const scene = document.scenes.find((s) => s.id === pin.sceneId);
        const moving = preview?.pinId === pin.id;
        const x = moving && preview?.x !== undefined ? preview.x : pin.x;
        const y = moving && preview?.y !== undefined ? preview.y : pin.y;
        const heading = moving && preview?.heading !== undefined ? preview.heading : pin.heading ?? 0;
        const selected = pin.id === selectedPinId;
        const bearing = wholeDegrees(heading + sceneYaw(document, pin));
        const thumb = pinStyle === 'thumbnail' ? sceneThumbnailUrl(document, scene) : undefined;
        const title = pin.label || scene?.name || 'Pin';
        return (
          <div key={pin.id} className="plan-pin-layer" style={{ left: `${Math.min(1, Math.max(0, x)) * 100}%`, top: `${Math.min(1, Math.max(0, y)) * 100}%` }}>
            {selected && (
              <div className="plan-cone" style={{ transform: `translate(-50%, -50%) rotate(${bearing}deg)` }} data-testid="plan-cone" data-bearing={bearing}>
                <svg viewBox="-50 -50 100 100">
                  <path d="M 0 0 L -26 -45 A 52 52 0 0 1 26 -45 Z" className="cone-wedge" />
                </svg>
                <button
                  type="button"
                  className="cone-handle"
                  aria-label="Turn the view direction"
                  title="Drag to turn the view direction"
                  onPointerDown={(e) => begin(e, { kind: 'cone', pinId: pin.id })}
                />
              </div>
            )}
            <button
              type="button"
              className={`plan-pin pins-${pinStyle} ${selected ? 'selected' : ''} ${pin.sceneId === activeSceneId ? 'current' : ''}`}
              title={title}
              aria-label={`Pin ${title}`}
              data-testid="plan-pin"
              onPointerDown={(e) => begin(e, { kind: 'pin', pinId: pin.id, startX: e.clientX, startY: e.clientY, dragging: false })}
              onDoubleClick={() => scene && onOpenScene(scene.id)}
            >
              {thumb ? <img src={thumb} alt="" draggable={false} /> : pinStyle !== 'dot' ? floorplanPinNumber(pin, index) : null}
            </button>
          </div>
        );
      })}
    </div>
  );
}
