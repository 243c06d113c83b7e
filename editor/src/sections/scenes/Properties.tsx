import { memo } from 'react';
import { Copy, Crosshair, Flag, Trash2 } from 'lucide-react';
import { getProjectAreas, getSceneAreaId, hotspotTypeLabel } from '../../model.ts';
import { renameProject, setStartScene } from '../../operations/project.ts';
import { duplicateScene, renameScene, setStartingView, updateSceneDetails } from '../../operations/scenes.ts';
import { askToDeleteScene } from '../../session/deletions.ts';
import { chooseHotspot } from '../../session/placement.ts';
import { useActiveScene, useDocumentSlice, useSession, useTourDocument, useUi } from '../../shared/hooks.ts';
import type { EditorSession } from '../../session/session.ts';
import { HotspotProperties } from './HotspotProperties.tsx';
import { NameInput } from '../NameInput.tsx';

/** One hotspot of the scene's list; drawn again only when what it shows changes (not as it is dragged). */
const HotspotRow = memo(function HotspotRow({ session, id, label, typeLabel, selected }: { session: EditorSession; id: string; label: string; typeLabel: string; selected: boolean }) {
  return (
    <li>
      <button type="button" className={selected ? 'on' : ''} aria-pressed={selected} onClick={() => chooseHotspot(session, id)}>
        <span className="muted">{typeLabel}</span> {label}
      </button>
    </li>
  );
});

/** Properties of the project and of the active scene. */
export function Properties() {
  const session = useSession();
  const document = useTourDocument();
  const projectPath = useDocumentSlice((slice) => slice.projectPath);
  const scene = useActiveScene();
  const areas = getProjectAreas(document);
  const panorama = scene ? document.assets.find((a) => a.id === scene.panoramaAssetId) : undefined;
  const selectedHotspotId = useUi((ui) => ui.selectedHotspotId);
  const hotspot = scene?.hotspots.find((h) => h.id === selectedHotspotId);
  return (
    <div className="properties">
      <div className="pane-head">
        <span className="pane-title">Properties</span>
      </div>
      {scene && hotspot && <HotspotProperties key={hotspot.id} document={document} scene={scene} hotspot={hotspot} />}
      <section className="prop-group">
        <h3>Project</h3>
        <label className="field">
          <span>Name</span>
          <NameInput value={document.name} onChange={(text) => session.apply(renameProject(document, text))} />
        </label>
        <label className="field">
          <span>Save Path</span>
          <input value={projectPath} onChange={(e) => session.setProjectPath(e.target.value)} spellCheck={false} />
        </label>
        <dl className="facts">
          <div>
            <dt>Scenes</dt>
            <dd>{document.scenes.length}</dd>
          </div>
          <div>
            <dt>Assets</dt>
            <dd>{document.assets.length}</dd>
          </div>
          <div>
            <dt>Areas</dt>
            <dd>{areas.length}</dd>
          </div>
        </dl>
      </section>
      {scene && (
        <section className="prop-group">
          <h3>Scene</h3>
          <label className="field">
            <span>Name</span>
            <NameInput value={scene.name} onChange={(text) => session.apply(renameScene(document, scene.id, text))} />
          </label>
          <label className="field">
            <span>Area</span>
            <select
              value={getSceneAreaId(document, scene)}
              onChange={(e) => session.apply(updateSceneDetails(document, scene.id, { areaId: e.target.value }))}
            >
              {areas.map((a) => (
                <option key={a.id} value={a.id}>
                  {a.name}
                </option>
              ))}
            </select>
          </label>
          <label className="field">
            <span>Category</span>
            <input value={scene.category ?? ''} onChange={(e) => session.apply(updateSceneDetails(document, scene.id, { category: e.target.value }))} />
          </label>
          <label className="field">
            <span>Tags</span>
            <input
              key={`${scene.id}:${(scene.tags ?? []).join(',')}`}
              defaultValue={(scene.tags ?? []).join(', ')}
              placeholder="Comma separated"
              onBlur={(e) => {
                const tags = e.target.value.split(',').map((t) => t.trim()).filter(Boolean);
                if (tags.join(',') !== (scene.tags ?? []).join(',')) session.apply(updateSceneDetails(document, scene.id, { tags }));
              }}
            />
          </label>
          <label className="field">
            <span>Description</span>
            <textarea value={scene.description ?? ''} onChange={(e) => session.apply(updateSceneDetails(document, scene.id, { description: e.target.value }))} />
          </label>
          <label className="field">
            <span>Thumbnail</span>
            <select
              value={scene.thumbnailAssetId ?? ''}
              onChange={(e) => session.apply(updateSceneDetails(document, scene.id, { thumbnailAssetId: e.target.value || undefined }))}
            >
              <option value="">Use panorama</option>
              {document.assets
                .filter((a) => a.kind === 'image')
                .map((a) => (
                  <option key={a.id} value={a.id}>
                    {a.name}
                  </option>
                ))}
            </select>
          </label>
          <div className="field">
            <span>Hotspots</span>
            <ul className="hotspot-list" aria-label="Hotspots of this scene">
              {scene.hotspots.map((h) => (
                <HotspotRow key={h.id} session={session} id={h.id} label={h.label} typeLabel={hotspotTypeLabel(h)} selected={h.id === selectedHotspotId} />
              ))}
              {scene.hotspots.length === 0 && <li className="muted">None yet - place one from the tools above the view</li>}
            </ul>
          </div>
          <div className="field">
            <span>Panorama</span>
            <div className="field-value">{panorama ? panorama.name : 'Missing panorama'}</div>
          </div>
          <div className="field">
            <span>Starting view</span>
            <div className="field-value">
              {scene.initialView ? `${scene.initialView.yaw}°, ${scene.initialView.pitch}°, fov ${scene.initialView.fov}` : 'Default'}
            </div>
          </div>
          <div className="button-row">
            <button
              type="button"
              className="btn btn-small"
              onClick={() => session.apply(setStartingView(document, scene.id, session.camera.get()))}
            >
              <Crosshair size={14} /> Set as starting view
            </button>
            <button
              type="button"
              className="btn btn-small"
              disabled={document.settings?.startSceneId === scene.id}
              onClick={() => session.apply(setStartScene(document, scene.id))}
            >
              <Flag size={14} /> {document.settings?.startSceneId === scene.id ? 'Start scene' : 'Make start scene'}
            </button>
            <button type="button" className="btn btn-small" onClick={() => session.apply(duplicateScene(document, scene.id))}>
              <Copy size={14} /> Duplicate scene
            </button>
            <button type="button" className="btn btn-small" onClick={() => void askToDeleteScene(session, scene.id)}>
              <Trash2 size={14} /> Delete scene
            </button>
          </div>
        </section>
      )}
    </div>
  );
}
