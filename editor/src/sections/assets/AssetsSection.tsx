import { Box, FileText, Image as ImageIcon, Map, Music, Plus, Trash2, Video } from 'lucide-react';
import type { TourAsset, TourDocument } from '../../model.ts';
import { referencedAssetIds } from '../../model.ts';
import { useSession, useTourDocument } from '../../state/hooks.ts';
import { askToDeleteAsset } from '../../session/deletions.ts';
import { plural } from '../../words.ts';
import { ModelPreviewButton } from '../../views/model/ModelPreviewButton.tsx';

const KIND_ICONS = { panorama: ImageIcon, image: ImageIcon, video: Video, audio: Music, document: FileText, object: Box, floorplan: Map };

/** How an asset is used, as the library shows it. */
export function assetUsage(document: TourDocument, asset: TourAsset): string {
  const scenes = document.scenes.filter((s) => s.panoramaAssetId === asset.id).length;
  let hotspots = 0;
  for (const scene of document.scenes) {
    for (const h of scene.hotspots) {
      const record = h as unknown as Record<string, unknown>;
      if (record.assetId === asset.id || record.objectAssetId === asset.id || record.iconAssetId === asset.id) hotspots += 1;
    }
  }
  const floorplans = document.floorplans.filter((f) => f.assetId === asset.id).length;
  const parts: string[] = [];
  if (scenes) parts.push(`${scenes} ${plural(scenes, 'scene')}`);
  if (hotspots) parts.push(`${hotspots} ${plural(hotspots, 'hotspot')}`);
  if (floorplans) parts.push(`${floorplans} ${plural(floorplans, 'floor plan')}`);
  if (parts.length) return parts.join(', ');
  return referencedAssetIds(document).has(asset.id) ? 'Used in tour settings' : 'Unused';
}

export const assetSizeLabel = (asset: TourAsset) =>
  asset.sizeBytes ? `${Math.max(1, Math.round(asset.sizeBytes / 1024)).toLocaleString()} KB` : 'Generated';

export function AssetsSection({ onAddMedia }: { onAddMedia: () => void }) {
  const session = useSession();
  const document = useTourDocument();
  const used = referencedAssetIds(document);
  return (
    <div className="page">
      <header className="page-head">
        <div>
          <p className="eyebrow">Assets</p>
          <h1>Asset library</h1>
          <p className="lede">Every picture, video, sound, document and 3D model of this tour.</p>
        </div>
        <div className="page-actions">
          <button type="button" className="btn btn-primary" onClick={onAddMedia}>
            <Plus size={16} /> Add media
          </button>
        </div>
      </header>
      {document.assets.length === 0 ? (
        <div className="empty-state">
          <ImageIcon size={32} strokeWidth={1.4} />
          <p className="card-title">No assets yet</p>
          <p className="muted">Import 360° photos or add media to build your library.</p>
        </div>
      ) : (
        <table className="asset-table">
          <thead>
            <tr>
              <th>Name</th>
              <th>Kind</th>
              <th>Size</th>
              <th>Used in</th>
              <th aria-label="Actions" />
            </tr>
          </thead>
          <tbody>
            {document.assets.map((asset) => {
              const Icon = KIND_ICONS[asset.kind] ?? FileText;
              return (
                <tr key={asset.id}>
                  <td>
                    <span className="asset-name">
                      <Icon size={15} /> {asset.name}
                    </span>
                  </td>
                  <td className="muted">{asset.kind}</td>
                  <td className="muted">{assetSizeLabel(asset)}</td>
                  <td className="muted">{assetUsage(document, asset)}</td>
                  <td>
                    {asset.kind === 'object' && <ModelPreviewButton asset={asset} />}
                    <button
                      type="button"
                      className="icon-btn small danger"
                      disabled={used.has(asset.id)}
                      title={used.has(asset.id) ? `${asset.name} is in use` : `Delete ${asset.name}`}
                      aria-label={`Delete ${asset.name}`}
                      onClick={() => void askToDeleteAsset(session, asset.id)}
                    >
                      <Trash2 size={14} />
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </div>
  );
}
