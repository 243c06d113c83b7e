import { useMemo, useState } from 'react';
import { ChevronDown, ChevronRight, Folder, Image as ImageIcon, Search, Sparkles, Trash2, Upload, Video } from 'lucide-react';
import { addGeneratedScene } from '../../operations/scenes.ts';
import { canDeleteArea } from '../../operations/areas.ts';
import { askToDeleteArea } from '../../session/deletions.ts';
import { getProjectAreas, isVideoPanoramaAsset, sceneThumbnailUrl, scenesInArea } from '../../model.ts';
import { useActiveScene, useSession, useTourDocument } from '../../state/hooks.ts';
import { useIdListPreference } from '../../ui/preferences.ts';
import { OverviewMap } from '../maps/OverviewMap.tsx';

/** Areas and their scenes, with search and folding. */
export function Explorer({ onImport }: { onImport: (areaId?: string) => void }) {
  const session = useSession();
  const document = useTourDocument();
  const activeScene = useActiveScene();
  const activeId = activeScene?.id;
  const [collapsed, setCollapsed] = useIdListPreference('vrt-editor-collapsed-areas');
  const [query, setQuery] = useState('');
  const areas = getProjectAreas(document);
  const q = query.trim().toLowerCase();
  const groups = useMemo(
    () =>
      areas.map((area) => {
        const scenes = scenesInArea(document, area.id).filter((scene) => {
          if (!q) return true;
          const text = [scene.name, scene.category, scene.description, (scene.tags ?? []).join(' '), area.name].join(' ').toLowerCase();
          return text.includes(q);
        });
        return { area, scenes };
      }),
    [areas, document, q],
  );
  return (
    <div className="explorer">
      <div className="pane-head">
        <span className="pane-title">Scenes</span>
        <span className="pane-tools">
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
            <section key={area.id} className="area">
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
                      <li key={scene.id}>
                        <button
                          type="button"
                          className={`scene-card ${scene.id === activeId ? 'active' : ''}`}
                          onClick={() => {
                            session.setActiveScene(scene.id);
                            session.setSection('scenes');
                          }}
                        >
                          <span className="scene-thumb">
                            {thumb ? <img src={thumb} alt="" /> : isVideoPanoramaAsset(asset) ? <Video size={16} /> : <ImageIcon size={16} />}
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
