import { useMemo, useRef, useState } from 'react';
import type { DragEvent as ReactDragEvent, PointerEvent as ReactPointerEvent } from 'react';
import { ChevronDown, ChevronRight, Folder, FolderPlus, Image as ImageIcon, Pencil, Search, Sparkles, Trash2, Upload, Video } from 'lucide-react';
import { addGeneratedScene, moveScene, sceneMatches } from '../../operations/scenes.ts';
import { addArea, canDeleteArea, renameArea } from '../../operations/areas.ts';
import type { EditorSession } from '../../session/session.ts';
import { askToDeleteArea } from '../../session/deletions.ts';
import { getProjectAreas, getSceneAreaId, isVideoPanoramaAsset, sceneThumbnailUrl, scenesInArea } from '../../model.ts';
import { useActiveScene, useSession, useTourDocument } from '../../shared/hooks.ts';
import { useIdListPreference } from '../../shared/preferences.ts';
import { OverviewMap } from '../maps/OverviewMap.tsx';

/** Pointer travel before pressing a scene card becomes a drag. */
const DRAG_START_PX = 6;
/** The drag data type other parts of the editor use to hand over a scene. */
const SCENE_DRAG_TYPE = 'application/x-vrt-scene-id';

/**
 * Where a scene dragged to (x, y) would go: the area under the pointer, and the scene card it goes
 * before (the card under the pointer in its upper half, else the card after it other than the dragged
 * one, else the end of the area). Null outside every area.
 */
function dropTarget(x: number, y: number, draggedId: string): { areaId: string; beforeId: string | null } | null {
  const under = window.document.elementFromPoint(x, y);
  const area = under?.closest<HTMLElement>('[data-area-id]');
  if (!area?.dataset.areaId) return null;
  const card = under?.closest<HTMLElement>('[data-scene-id]');
  if (!card?.dataset.sceneId) return { areaId: area.dataset.areaId, beforeId: null };
  const box = card.getBoundingClientRect();
  if (y < box.top + box.height / 2) return { areaId: area.dataset.areaId, beforeId: card.dataset.sceneId };
  const cards = Array.from(area.querySelectorAll<HTMLElement>('[data-scene-id]')).filter((c) => c.dataset.sceneId !== draggedId);
  const next = cards[cards.indexOf(card) + 1];
  return { areaId: area.dataset.areaId, beforeId: next?.dataset.sceneId ?? null };
}

/** Scene-card drags in the explorer: a press that travels 6 px moves the scene where it is released. */
function useSceneDrag(session: EditorSession) {
  const drag = useRef<{ sceneId: string; x: number; y: number; moving: boolean } | null>(null);
  const swallowClick = useRef(false);
  const [dragging, setDragging] = useState<string | null>(null);
  const onPointerDown = (event: ReactPointerEvent, sceneId: string) => {
    if (event.button !== 0) return;
    // A drag released away from its card ends without a click there: the flag it left belongs to no click.
    swallowClick.current = false;
    drag.current = { sceneId, x: event.clientX, y: event.clientY, moving: false };
    const onMove = (e: PointerEvent) => {
      const d = drag.current;
      if (!d || d.moving || Math.hypot(e.clientX - d.x, e.clientY - d.y) <= DRAG_START_PX) return;
      d.moving = true;
      setDragging(d.sceneId);
    };
    const onUp = (e: PointerEvent) => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onUp);
      const d = drag.current;
      drag.current = null;
      setDragging(null);
      if (!d?.moving || e.type === 'pointercancel') return;
      swallowClick.current = true;
      const target = dropTarget(e.clientX, e.clientY, d.sceneId);
      if (target) session.apply(moveScene(session.getState().document, d.sceneId, target.areaId, target.beforeId));
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onUp);
  };
  /** True once for the click that ends a drag. */
  const clickEndsDrag = () => {
    const swallow = swallowClick.current;
    swallowClick.current = false;
    return swallow;
  };
  return { dragging, onPointerDown, clickEndsDrag };
}

/** A scene handed over by another drag source goes to the end of the area it is dropped on. */
function dropSceneOnArea(session: EditorSession, event: ReactDragEvent, areaId: string): void {
  const sceneId = event.dataTransfer.getData(SCENE_DRAG_TYPE) || event.dataTransfer.getData('text/plain');
  const document = session.getState().document;
  const scene = document.scenes.find((s) => s.id === sceneId);
  if (!scene) return;
  event.preventDefault();
  if (getSceneAreaId(document, scene) !== areaId) session.apply(moveScene(document, sceneId, areaId, null));
}

async function askToRenameArea(session: EditorSession, areaId: string, name: string): Promise<void> {
  const text = await session.dialogs.prompt('Rename area', { label: 'Area name', suggestion: name }, 'Rename');
  if (text !== null) session.apply(renameArea(session.getState().document, areaId, text));
}

/** Areas and their scenes, with search and folding. */
export function Explorer({ onImport }: { onImport: (areaId?: string) => void }) {
  const session = useSession();
  const document = useTourDocument();
  const activeScene = useActiveScene();
  const activeId = activeScene?.id;
  const [collapsed, setCollapsed] = useIdListPreference('vrt-editor-collapsed-areas');
  const [query, setQuery] = useState('');
  const sceneDrag = useSceneDrag(session);
  const areas = getProjectAreas(document);
  const q = query.trim().toLowerCase();
  const groups = useMemo(
    () =>
      areas.map((area) => {
        const scenes = scenesInArea(document, area.id).filter((scene) => !q || sceneMatches(document, scene, q));
        return { area, scenes };
      }),
    [areas, document, q],
  );
  return (
    <div className="explorer">
      <div className="pane-head">
        <span className="pane-title">Scenes</span>
        <span className="pane-tools">
          <button type="button" className="icon-btn" title="Add area" aria-label="Add area" onClick={() => session.apply(addArea(session.getState().document))}>
            <FolderPlus size={16} />
          </button>
          <button
            type="button"
            className="icon-btn"
            title="Add generated scene"
            aria-label="Add generated scene"
            onClick={() => session.apply(addGeneratedScene(document))}
          >
            <Sparkles size={16} />
          </button>
          <button type="button" className="icon-btn" title="Upload 360 photo" aria-label="Upload 360 photo" onClick={() => onImport()}>
            <Upload size={16} />
          </button>
        </span>
      </div>
      <label className="search">
        <Search size={14} />
        <input value={query} onChange={(e) => setQuery(e.target.value)} placeholder="Search scenes" aria-label="Search scenes" />
      </label>
      <div className="explorer-list">
        {groups.map(({ area, scenes }) => {
          if (q && scenes.length === 0) return null;
          const folded = !q && collapsed.includes(area.id);
          return (
            <section
              key={area.id}
              className="area"
              data-area-id={area.id}
              onDragOver={(e) => {
                if (e.dataTransfer.types.includes(SCENE_DRAG_TYPE) || e.dataTransfer.types.includes('text/plain')) e.preventDefault();
              }}
              onDrop={(e) => dropSceneOnArea(session, e, area.id)}
            >
              <div className="area-row">
                <button
                  type="button"
                  className="area-toggle"
                  aria-expanded={!folded}
                  onClick={() => setCollapsed(folded ? collapsed.filter((id) => id !== area.id) : [...collapsed, area.id])}
                >
                  {folded ? <ChevronRight size={14} /> : <ChevronDown size={14} />}
                  <Folder size={14} />
                  <span>{area.name}</span>
                  <span className="count">{scenesInArea(document, area.id).length}</span>
                </button>
                <button type="button" className="icon-btn small" title={`Rename area ${area.name}`} aria-label={`Rename area ${area.name}`} onClick={() => void askToRenameArea(session, area.id, area.name)}>
                  <Pencil size={13} />
                </button>
                <button
                  type="button"
                  className="icon-btn small"
                  title={`Add generated scene to ${area.name}`}
                  aria-label={`Add generated scene to ${area.name}`}
                  onClick={() => session.apply(addGeneratedScene(session.getState().document, area.id))}
                >
                  <Sparkles size={13} />
                </button>
                <button type="button" className="icon-btn small" title={`Upload 360 photo to ${area.name}`} onClick={() => onImport(area.id)}>
                  <Upload size={13} />
                </button>
                {canDeleteArea(document, area.id) && (
                  <button
                    type="button"
                    className="icon-btn small danger"
                    title={`Delete area ${area.name}`}
                    aria-label={`Delete area ${area.name}`}
                    onClick={() => void askToDeleteArea(session, area.id)}
                  >
                    <Trash2 size={13} />
                  </button>
                )}
              </div>
              {!folded && (
                <ul className="scene-list">
                  {scenes.map((scene) => {
                    const thumb = sceneThumbnailUrl(document, scene);
                    const asset = document.assets.find((a) => a.id === scene.panoramaAssetId);
                    return (
                      <li key={scene.id} data-scene-id={scene.id}>
                        <button
                          type="button"
                          className={`scene-card ${scene.id === activeId ? 'active' : ''} ${sceneDrag.dragging === scene.id ? 'dragging' : ''}`}
                          onPointerDown={(e) => sceneDrag.onPointerDown(e, scene.id)}
                          // The card moves by the pointer alone: the browser's own drag of its picture would take the pointer away.
                          onDragStart={(e) => e.preventDefault()}
                          onClick={() => {
                            if (sceneDrag.clickEndsDrag()) return;
                            session.setActiveScene(scene.id);
                            session.setSection('scenes');
                          }}
                        >
                          <span className="scene-thumb">
                            {thumb ? <img src={thumb} alt="" draggable={false} /> : isVideoPanoramaAsset(asset) ? <Video size={16} /> : <ImageIcon size={16} />}
                          </span>
                          <span className="scene-text">
                            <span className="scene-name">{scene.name}</span>
                            <span className="scene-meta">
                              {scene.hotspots.length} {scene.hotspots.length === 1 ? 'hotspot' : 'hotspots'}
                              {scene.id === document.settings?.startSceneId ? ' · Start' : ''}
                            </span>
                          </span>
                        </button>
                      </li>
                    );
                  })}
                  {scenes.length === 0 && <li className="empty-note">No scenes yet</li>}
                </ul>
              )}
            </section>
          );
        })}
      </div>
      {activeScene && <OverviewMap scene={activeScene} />}
    </div>
  );
}
