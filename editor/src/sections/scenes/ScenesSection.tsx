import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { AlertTriangle, Box, Compass, ImagePlus, Sparkles, Upload } from 'lucide-react';
import { getProjectAreas, getSceneAreaId, isVideoPanoramaAsset } from '../../model.ts';
import { addGeneratedScene } from '../../operations/scenes.ts';
import { brokenPanoramaMessages } from '../../import/pictures.ts';
import type { PanoramaState } from '../../import/pictures.ts';
import { usePanoramaStates } from '../../shared/panoramaStates.ts';
import { useActiveScene, useCameraPose, useSession, useTourDocument, useUi } from '../../shared/hooks.ts';
import type { TourDocument } from '../../model.ts';
import type { EditorSession } from '../../session/session.ts';
import type { PreviewStart } from '../../export/workflow.ts';
import { LazyPanoramaView } from '../../views/LazyPanoramaView.tsx';
import { HotspotMenu, type HotspotMenuRequest } from './HotspotMenu.tsx';
import { HotspotPalette } from './HotspotPalette.tsx';
import { ViewActions } from './ViewActions.tsx';
import { ViewBanners } from './ViewBanners.tsx';
import { panoramaViewCallbacks } from './viewCallbacks.ts';

/** What the chip under the view says the scene shows. */
function sceneChipLabel(state: PanoramaState | undefined): string {
  if (state === 'video') return '360° video';
  if (state === 'generated') return 'Generated preview';
  if (state === 'broken') return 'Photo unavailable';
  return '360° photo';
}

/** The view's direction; the only part of the page that follows the camera. */
function CameraReadout() {
  const view = useCameraPose();
  return (
    <span>
      Yaw {Math.round(view.yaw)}° · Pitch {Math.round(view.pitch)}° · FOV {Math.round(view.fov)}°
    </span>
  );
}

/** How long the document must rest before its checks run again, so that a drag does not check per move. */
const CHECK_DELAY_MS = 250;

/** The document checks, worked out once the document has stopped changing for a moment. */
function useRestingChecks(session: EditorSession, document: TourDocument): string[] {
  const [messages, setMessages] = useState(() => session.settings.validate(document));
  useEffect(() => {
    const timer = setTimeout(() => setMessages(session.settings.validate(document)), CHECK_DELAY_MS);
    return () => clearTimeout(timer);
  }, [session, document]);
  return messages;
}

/** The central column: the active scene in a look-around view, and the document checks below it. */
export function ScenesSection({ onImport, onPreview }: { onImport: (areaId?: string) => void; onPreview?: (start: PreviewStart) => void }) {
  const session = useSession();
  const document = useTourDocument();
  const scene = useActiveScene();
  useUi((ui) => ui.outsideRevision);
  const selectedHotspotId = useUi((ui) => ui.selectedHotspotId);
  const panoramas = usePanoramaStates(document);
  const placing = useUi((ui) => ui.placement !== null);
  const focusRequest = useUi((ui) => ui.focusRequest);
  const callbacks = useMemo(() => panoramaViewCallbacks(session, placing), [session, placing]);
  const [menu, setMenu] = useState<HotspotMenuRequest | null>(null);
  const closeMenu = useCallback(() => setMenu(null), []);
  useEffect(closeMenu, [scene?.id, closeMenu]);
  const openMenu = useCallback((hotspot: HotspotMenuRequest['hotspot'], at: HotspotMenuRequest['at']) => setMenu({ hotspot, at }), []);
  const messages = [...useRestingChecks(session, document), ...brokenPanoramaMessages(document, panoramas)];
  const asset = scene ? document.assets.find((a) => a.id === scene.panoramaAssetId) : undefined;
  const columnRef = useRef<HTMLDivElement | null>(null);
  const area = scene ? getProjectAreas(document).find((a) => a.id === getSceneAreaId(document, scene)) : undefined;

  return (
    <div className="scenes-section">
      <div className="panorama-column" ref={columnRef}>
        <HotspotPalette />
        {scene ? (
          <div className="panorama-frame">
            <LazyPanoramaView
              scene={scene}
              asset={asset}
              assets={document.assets}
              selectedHotspotId={selectedHotspotId}
              focusRequest={focusRequest}
              {...callbacks}
              onHotspotMenu={openMenu}
            />
            {menu && <HotspotMenu request={menu} onClose={closeMenu} />}
            <ViewBanners />
            <ViewActions column={() => columnRef.current} onPreview={onPreview} />
            <div className="scene-label">
              <span className="scene-label-name">{scene.name}</span>
              {area && <span className="scene-label-area">{area.name}</span>}
            </div>
            <div className="scene-chip" data-testid="scene-chip">
              <span>
                {isVideoPanoramaAsset(asset) ? <Box size={13} /> : <Compass size={13} />}
                {sceneChipLabel(scene ? panoramas.get(scene.id) : undefined)}
              </span>
              <span>
                {scene.hotspots.length} {scene.hotspots.length === 1 ? 'hotspot' : 'hotspots'}
              </span>
              <CameraReadout />
            </div>
          </div>
        ) : (
          <div className="panorama-empty">
            <div className="empty-state">
              <ImagePlus size={40} strokeWidth={1.4} />
              <h2>Start with your 360° photos</h2>
              <p className="muted">Each photo or 360° video you import becomes a scene of the tour.</p>
              <div className="button-row center">
                <button type="button" className="btn btn-primary" onClick={() => onImport()}>
                  <Upload size={16} /> Upload 360 photos
                </button>
                <button type="button" className="btn" onClick={() => void session.files.loadDemo()}>
                  <Sparkles size={16} /> Load demo scenes
                </button>
              </div>
              <button
                type="button"
                className="link-btn"
                onClick={() => session.apply(addGeneratedScene(document))}
              >
                or add a generated scene
              </button>
            </div>
          </div>
        )}
      </div>
      {messages.length > 0 && (
        <div className="checks" role="status">
          <AlertTriangle size={15} />
          <ul>
            {messages.map((m, i) => (
              <li key={i}>{m}</li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
