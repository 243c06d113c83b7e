import { Map, Plus } from 'lucide-react';
import type { SiteMapThemeId } from '../../model.ts';
import { mergeViewerDefaults } from '../../model.ts';
import { setSiteMapFields, setViewerFields } from '../../operations/settings.ts';
import { useSession, useTourDocument, useUi } from '../../shared/hooks.ts';
import { FloorplanEditor } from './FloorplanEditor.tsx';
import { GeneratedMap } from './GeneratedMap.tsx';
import './maps.css';

const MAP_THEMES: ReadonlyArray<readonly [SiteMapThemeId, string]> = [
  ['blueprint', 'Blueprint'],
  ['paper', 'Paper'],
  ['dark', 'Dark'],
  ['sunset', 'Sunset'],
];

export function MapsSection({ onUploadMap }: { onUploadMap: () => void }) {
  const session = useSession();
  const document = useTourDocument();
  const selectedFloorplanId = useUi((ui) => ui.selectedFloorplanId);
  const selected = document.floorplans.find((f) => f.id === selectedFloorplanId) ?? document.floorplans[0];
  const mode = document.siteMap.mode;
  const liveMap = mergeViewerDefaults(document.viewer).floorplanMinimap;
  return (
    <div className="page maps-page">
      <header className="page-head">
        <div>
          <p className="eyebrow">Maps</p>
          <h1>Maps</h1>
          <p className="lede">A generated map of your scenes, or floor plans and site maps with scene pins.</p>
        </div>
        <div className="page-actions">
          <div className="segmented" role="radiogroup" aria-label="Map mode">
            <button type="button" role="radio" aria-checked={mode === 'auto'} className={mode === 'auto' ? 'on' : ''} onClick={() => session.apply(setSiteMapFields(document, { mode: 'auto' }))}>
              Generated map
            </button>
            <button type="button" role="radio" aria-checked={mode === 'custom'} className={mode === 'custom' ? 'on' : ''} onClick={() => session.apply(setSiteMapFields(document, { mode: 'custom' }))}>
              Custom image
            </button>
          </div>
          {mode === 'auto' ? (
            <select aria-label="Map look" value={document.siteMap.themeId} onChange={(e) => session.apply(setSiteMapFields(document, { themeId: e.target.value as SiteMapThemeId }))}>
              {MAP_THEMES.map(([id, label]) => (
                <option key={id} value={id}>
                  {label}
                </option>
              ))}
            </select>
          ) : (
            <>
              <label className="toggle-row live-map" title="A corner map of the floor plan showing where visitors are and which way they look">
                <input type="checkbox" checked={liveMap} onChange={(e) => session.apply(setViewerFields(document, { floorplanMinimap: e.target.checked }))} />
                <span>Live map</span>
              </label>
              <button type="button" className="btn btn-primary" onClick={onUploadMap}>
                <Plus size={16} /> Upload a map
              </button>
            </>
          )}
        </div>
      </header>
      {mode === 'auto' ? (
        <GeneratedMap document={document} />
      ) : (
        <>
          {document.floorplans.length > 1 && (
            <div className="settings-tabs" role="tablist" aria-label="Maps">
              {document.floorplans.map((f) => (
                <button key={f.id} type="button" role="tab" aria-selected={f.id === selected?.id} className={f.id === selected?.id ? 'on' : ''} onClick={() => session.selectFloorplan(f.id)}>
                  {f.name}
                </button>
              ))}
            </div>
          )}
          {selected ? (
            <FloorplanEditor key={selected.id} document={document} plan={selected} />
          ) : (
            <div className="empty-state">
              <Map size={32} strokeWidth={1.4} />
              <p className="card-title">No maps yet</p>
              <p className="muted">Upload a floor plan or site map (JPG, PNG or WEBP).</p>
            </div>
          )}
        </>
      )}
    </div>
  );
}
