import { useRef } from 'react';

/** A pane edge: dragging resizes within the bounds, double-click restores the default width. */
export function Resizer({ width, onWidth, defaultWidth, side, label }: { width: number; onWidth: (w: number) => void; defaultWidth: number; side: 'left' | 'right'; label: string }) {
  const start = useRef<{ x: number; width: number } | null>(null);
  return (
    <div
      className={`resizer resizer-${side}`}
      role="separator"
      aria-orientation="vertical"
      aria-label={label}
      onPointerDown={(e) => {
        start.current = { x: e.clientX, width };
        (e.target as HTMLElement).setPointerCapture(e.pointerId);
      }}
      onPointerMove={(e) => {
        if (!start.current) return;
        const delta = e.clientX - start.current.x;
        onWidth(start.current.width + (side === 'left' ? delta : -delta));
      }}
      onPointerUp={() => (start.current = null)}
      onDoubleClick={() => onWidth(defaultWidth)}
    />
  );
}
