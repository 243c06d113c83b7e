// The tour's navigation as a board: one room per area holding its scenes in navigation order as cards,
// and every link drawn as a curve from card to card. The Maps page inspects a scene from it; a
// navigation hotspot's destination is chosen on it.

import { useLayoutEffect, useRef, useState } from 'react';
import type { TourDocument } from '../../model.ts';
import { getProjectAreas, getSceneAreaId, navigationEdges, orderScenesByNavigation, sceneThumbnailUrl } from '../../model.ts';
import type { Box } from './mapGeometry.ts';
import { curvePath, edgeColor, edgeCurve, edgeShift } from './mapGeometry.ts';
import './maps.css';

export interface NavigationBoardProps {
  document: TourDocument;
  /** Extra classes of a scene's card (its marks). */
  cardClass(sceneId: string): string;
  onPickScene(sceneId: string): void;
  /** Scenes shown but not offered. */
  isDisabled?(sceneId: string): boolean;
  /** A line under a card's name, if any. */
  cardNote?(sceneId: string): string | null;
}

export function NavigationBoard({ document, cardClass, onPickScene, isDisabled, cardNote }: NavigationBoardProps) {
  const board = useRef<HTMLDivElement>(null);
  const [boxes, setBoxes] = useState<Record<string, Box>>({});
  const edges = navigationEdges(document);
  const areas = getProjectAreas(document);

  // The curves follow the cards: measured after every layout change and whenever the board changes size.
  useLayoutEffect(() => {
    const element = board.current;
    if (!element) return;
    const measure = () => {
      const origin = element.getBoundingClientRect();
      const next: Record<string, Box> = {};
      element.querySelectorAll<HTMLElement>('[data-scene-card]').forEach((card) => {
        const r = card.getBoundingClientRect();
        next[card.dataset.sceneCard!] = { x: r.left - origin.left, y: r.top - origin.top, width: r.width, height: r.height };
      });
      setBoxes(next);
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [document]);

  return (
    <div className="map-board" ref={board}>
      <svg className="map-edges" aria-hidden="true">
        <defs>
          {edges.map((edge, i) => (
            <marker key={edge.id} id={`map-arrow-${i}`} viewBox="0 0 10 10" refX="9" refY="5" markerWidth="7" markerHeight="7" orient="auto-start-reverse">
              <path d="M 0 0 L 10 5 L 0 10 z" fill={edgeColor(document, edge)} />
            </marker>
          ))}
        </defs>
        {edges.map((edge, i) => {
          const from = boxes[edge.fromSceneId];
          const to = boxes[edge.toSceneId];
          if (!from || !to) return null;
          return (
            <path
              key={edge.id}
              d={curvePath(edgeCurve(from, to, edgeShift(edge, edges)))}
              stroke={edgeColor(document, edge)}
              strokeWidth="2"
              fill="none"
              markerEnd={`url(#map-arrow-${i})`}
            />
          );
        })}
      </svg>
      {areas.map((area) => {
        const scenes = document.scenes.filter((s) => getSceneAreaId(document, s) === area.id);
        return (
          <section key={area.id} className="map-room" aria-label={area.name}>
            <h3>{area.name}</h3>
            <div className="map-room-scenes">
              {scenes.length === 0 && <p className="muted small">No scenes yet</p>}
              {orderScenesByNavigation(scenes).map(({ scene }) => {
                const thumb = sceneThumbnailUrl(document, scene);
                const note = cardNote?.(scene.id);
                return (
                  <button
                    key={scene.id}
                    type="button"
                    data-scene-card={scene.id}
                    className={`map-scene ${cardClass(scene.id)}`}
                    disabled={isDisabled?.(scene.id)}
                    onClick={() => onPickScene(scene.id)}
                  >
                    {thumb ? <img src={thumb} alt="" draggable={false} /> : <span className="map-scene-blank" />}
                    <span className="map-scene-name">{scene.name}</span>
                    {note && <small className="map-scene-note">{note}</small>}
                  </button>
                );
              })}
            </div>
          </section>
        );
      })}
    </div>
  );
}
