import { useRef } from 'react';
import type { PointerEvent as ReactPointerEvent } from 'react';
import type { Hotspot, ViewDirection } from '../../model.ts';
import { directionAt, pointOf } from './miniMap.ts';

/**
 * The scene flattened, with the hotspot as a dot: pressing or dragging on it moves the hotspot there
 * (not while it is locked).
 */
export function PositionMiniMap({ hotspot, picture, onMove }: { hotspot: Hotspot; picture: string | undefined; onMove: (to: ViewDirection) => void }) {
  const box = useRef<HTMLDivElement | null>(null);
  const locked = hotspot.locked === true;
  const moveTo = (event: ReactPointerEvent) => {
    const rect = box.current?.getBoundingClientRect();
    if (!rect || rect.width === 0 || rect.height === 0) return;
    onMove(directionAt((event.clientX - rect.left) / rect.width, (event.clientY - rect.top) / rect.height));
  };
  const { fx, fy } = pointOf(hotspot.position);
  return (
    <div
      ref={box}
      className={`mini-map ${locked ? 'locked' : ''}`}
      style={picture ? { backgroundImage: `url("${picture}")` } : undefined}
      role="img"
      aria-label={locked ? 'Where the hotspot sits (locked)' : 'Where the hotspot sits - drag to move it'}
      data-testid="position-mini-map"
      onPointerDown={(e) => {
        if (locked || e.button !== 0) return;
        e.currentTarget.setPointerCapture(e.pointerId);
        moveTo(e);
      }}
      onPointerMove={(e) => {
        if (!locked && e.currentTarget.hasPointerCapture(e.pointerId)) moveTo(e);
      }}
    >
      <span className="mini-map-dot" style={{ left: `${fx * 100}%`, top: `${fy * 100}%` }} />
    </div>
  );
}
