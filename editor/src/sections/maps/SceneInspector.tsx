import { Copy, Eye, Plus, Trash2, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import type { TourDocument, TourScene } from '../../model.ts';
import { getProjectAreas, getSceneAreaId } from '../../model.ts';
import { addConnection, connectionTargets, removeConnection, renameConnection } from '../../operations/connections.ts';
import { duplicateScene, updateSceneDetails } from '../../operations/scenes.ts';
import { askToDeleteScene } from '../../session/deletions.ts';
import { useSession } from '../../shared/hooks.ts';
import { useBooleanPreference } from '../../shared/preferences.ts';

function ConnectionLabel({ value, onCommit }: { value: string; onCommit: (text: string) => void }) {
  const [text, setText] = useState(value);
  useEffect(() => setText(value), [value]);
  return <input aria-label="Link label" value={text} onChange={(e) => setText(e.target.value)} onBlur={() => text !== value && onCommit(text)} />;
}

/** One scene of the generated map: its links in and out, and where it goes. */
export function SceneInspector({ document, scene, onClose }: { document: TourDocument; scene: TourScene; onClose: () => void }) {
  const session = useSession();
  const [outOpen, setOutOpen] = useBooleanPreference('vrt-editor-section-scene-outgoing-expanded', true);
  const [inOpen, setInOpen] = useBooleanPreference('vrt-editor-section-scene-incoming-expanded', true);
  const [target, setTarget] = useState('');
  const areas = getProjectAreas(document);
  const outgoing = document.scenes.filter((t) => scene.hotspots.some((h) => h.type === 'navigation' && h.targetSceneId === t.id && t.id !== scene.id));
  const incoming = document.scenes.filter((s) => s.id !== scene.id && s.hotspots.some((h) => h.type === 'navigation' && h.targetSceneId === scene.id));
  const targets = connectionTargets(document, scene.id);
  const labelTo = (t: TourScene) => scene.hotspots.find((h) => h.type === 'navigation' && h.targetSceneId === t.id)?.label ?? t.name;
  return (
    <aside className="card settings-card scene-inspector" aria-label={`Scene ${scene.name}`}>
      <div className="inline-row">
        <h2>{scene.name}</h2>
        <button type="button" className="icon-btn" aria-label="Close the scene inspector" onClick={onClose}>
          <X size={14} />
        </button>
      </div>
      <p className="muted small">
        {areas.find((a) => a.id === getSceneAreaId(document, scene))?.name}
        {scene.description ? ` · ${scene.description}` : ''}
      </p>
      <button type="button" className="help-toggle" aria-expanded={outOpen} onClick={() => setOutOpen(!outOpen)}>
        Outgoing ({outgoing.length})
      </button>
      {outOpen && (
        <div className="connection-list">
          {outgoing.map((t) => (
            <div key={t.id} className="inline-row">
              <span className="answer-name">→ {t.name}</span>
              <ConnectionLabel value={labelTo(t)} onCommit={(text) => session.apply(renameConnection(session.getState().document, scene.id, t.id, text))} />
              <button type="button" className="icon-btn" aria-label={`Remove the link to ${t.name}`} onClick={() => session.apply(removeConnection(document, scene.id, t.id))}>
                <Trash2 size={14} />
              </button>
            </div>
          ))}
          {targets.length > 0 && (
            <div className="inline-row">
              <select aria-label="Connect to" value={target} onChange={(e) => setTarget(e.target.value)}>
                <option value="">Connect to...</option>
                {targets.map((t) => (
                  <option key={t.id} value={t.id}>
                    {t.name}
                  </option>
                ))}
              </select>
              <button
                type="button"
                className="btn btn-small"
                disabled={!target}
                onClick={() => {
                  session.apply(addConnection(document, scene.id, target));
                  setTarget('');
                }}
              >
                <Plus size={14} /> Add connection
              </button>
            </div>
          )}
        </div>
      )}
      <button type="button" className="help-toggle" aria-expanded={inOpen} onClick={() => setInOpen(!inOpen)}>
        Incoming ({incoming.length})
      </button>
      {inOpen && (
        <div className="connection-list">
          {incoming.map((s) => (
            <div key={s.id} className="inline-row">
              <span className="answer-name">{s.name} →</span>
              <button type="button" className="icon-btn" aria-label={`Remove the link from ${s.name}`} onClick={() => session.apply(removeConnection(document, s.id, scene.id))}>
                <Trash2 size={14} />
              </button>
            </div>
          ))}
        </div>
      )}
      {areas.length > 1 && (
        <label className="field">
          <span>Move to</span>
          <select value={getSceneAreaId(document, scene)} onChange={(e) => session.apply(updateSceneDetails(document, scene.id, { areaId: e.target.value }))}>
            {areas.map((a) => (
              <option key={a.id} value={a.id}>
                {a.name}
              </option>
            ))}
          </select>
        </label>
      )}
      <div className="button-row">
        <button
          type="button"
          className="btn btn-small"
          onClick={() => {
            session.setActiveScene(scene.id);
            session.setSection('scenes');
          }}
        >
          <Eye size={14} /> Go to scene
        </button>
        <button type="button" className="btn btn-small" onClick={() => session.apply(duplicateScene(session.getState().document, scene.id))}>
          <Copy size={14} /> Duplicate
        </button>
        <button type="button" className="btn btn-small" onClick={() => void askToDeleteScene(session, scene.id)}>
          <Trash2 size={14} /> Delete
        </button>
      </div>
    </aside>
  );
}
