import { Map, Plus } from 'lucide-react';
import { useTourDocument, useUi } from '../../state/hooks.ts';

export function MapsSection({ onUploadMap }: { onUploadMap: () => void }) {
  const document = useTourDocument();
  const selectedFloorplanId = useUi((ui) => ui.selectedFloorplanId);
  const selected = document.floorplans.find((f) => f.id === selectedFloorplanId) ?? document.floorplans[0];
  const asset = selected ? document.assets.find((a) => a.id === selected.assetId) : undefined;
  const url = asset?.objectUrl || asset?.dataUrl;
  return (
    <div className="page">
      <header className="page-head">
        <div>
          <p className="eyebrow">Maps</p>
          <h1>Maps</h1>
          <p className="lede">Floor plans and site maps with scene pins.</p>
        </div>
        <div className="page-actions">
          <button type="button" className="btn btn-primary" onClick={onUploadMap}>
            <Plus size={16} /> Upload a map
          </button>
        </div>
      </header>
      {selected ? (
        <section className="card">
          <h2>{selected.name}</h2>
          {url ? <img className="map-picture" src={url} alt={selected.name} /> : <p className="muted">The map picture is not available.</p>}
        </section>
      ) : (
        <div className="empty-state">
          <Map size={32} strokeWidth={1.4} />
          <p className="card-title">No maps yet</p>
          <p className="muted">Upload a floor plan or site map (JPG, PNG or WEBP).</p>
        </div>
      )}
    </div>
  );
}
