import { Box, FileText, Image as ImageIcon, Map, Music, Plus, Trash2, Users, Video, ImagePlay } from 'lucide-react';
import { referencedAssetIds } from '../../model.ts';
import { assetSizeText, assetUsage, assetUsageText, renameAsset } from '../../operations/assets.ts';
import { usePanoramaInScene } from '../../operations/scenes.ts';
import { BROCHURE_FILTER, MEDIA_FILTERS } from '../../import/kinds.ts';
import { importBackgroundMusic, importBrochure, importContactPictures } from '../../import/pipeline.ts';
import { pickMediaFiles } from '../../import/picked.ts';
import { useActiveScene, useSession, useTourDocument } from '../../shared/hooks.ts';
import { askToDeleteAsset } from '../../session/deletions.ts';
import { ModelPreviewButton } from '../../views/model/ModelPreviewButton.tsx';

const KIND_ICONS = { panorama: ImageIcon, image: ImageIcon, video: Video, audio: Music, document: FileText, object: Box, floorplan: Map };

export function AssetsSection({ onAddMedia }: { onAddMedia: () => void }) {
  const session = useSession();
  const document = useTourDocument();
  const activeScene = useActiveScene();
  const referenced = referencedAssetIds(document);
  return (
    <div className="page">
      <header className="page-head">
        <div>
          <p className="eyebrow">Assets</p>
          <h1>Asset library</h1>
          <p className="lede">Every picture, video, sound, document and 3D model of this tour.</p>
        </div>
        <div className="page-actions">
          <button type="button" className="btn" onClick={async () => importBackgroundMusic(session, await pickMediaFiles(MEDIA_FILTERS.audio, false))}>
            <Music size={16} /> Import background music
          </button>
          <button type="button" className="btn" onClick={async () => importContactPictures(session, await pickMediaFiles(MEDIA_FILTERS.image, true))}>
            <Users size={16} /> Add contact pictures
          </button>
          <button type="button" className="btn" onClick={async () => importBrochure(session, await pickMediaFiles(BROCHURE_FILTER, false))}>
            <FileText size={16} /> Add brochure
          </button>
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
              const usage = assetUsage(document, asset.id, referenced);
              const inActiveScene = activeScene?.panoramaAssetId === asset.id;
              return (
                <tr key={asset.id} data-asset-id={asset.id}>
                  <td>
                    <span className="asset-name">
                      <Icon size={15} />
                      <input
                        key={asset.name}
                        defaultValue={asset.name}
                        aria-label={`Name of ${asset.name}`}
                        onBlur={(e) => session.apply(renameAsset(session.getState().document, asset.id, e.target.value))}
                        onKeyDown={(e) => e.key === 'Enter' && e.currentTarget.blur()}
                      />
                    </span>
                  </td>
                  <td className="muted">{asset.kind}</td>
                  <td className="muted">{assetSizeText(asset)}</td>
                  <td className="muted">{assetUsageText(usage)}</td>
                  <td>
                    {asset.kind === 'panorama' && activeScene && (
                      <button
                        type="button"
                        className="icon-btn small"
                        disabled={inActiveScene}
                        title={inActiveScene ? `${activeScene.name} shows this panorama` : `Use in ${activeScene.name}`}
                        aria-label={`Use ${asset.name} in the active scene`}
                        onClick={() => session.apply(usePanoramaInScene(session.getState().document, activeScene.id, asset.id))}
                      >
                        <ImagePlay size={14} />
                      </button>
                    )}
                    {asset.kind === 'object' && <ModelPreviewButton asset={asset} />}
                    <button
                      type="button"
                      className="icon-btn small danger"
                      disabled={usage.inUse}
                      title={usage.inUse ? `${asset.name} is in use` : `Delete ${asset.name}`}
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
