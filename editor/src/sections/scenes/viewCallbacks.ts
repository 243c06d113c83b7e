// What the panorama view's reports do to the document and the selection.

import type { Hotspot, ViewDirection, ViewState } from '../../model.ts';
import { findHotspotIn, moveHotspot, updateHotspotPolygon } from '../../operations/hotspots.ts';
import { placeAt } from '../../session/placement.ts';
import type { DocumentEditing } from '../../session/editing.ts';
import type { Placing } from '../../session/placement.ts';

/** What the panorama view's callbacks need: placing, and the view's direction. */
type ViewEditing = Placing & Pick<DocumentEditing, 'setCamera'>;

export interface PanoramaViewCallbacks {
  onSelectHotspot: (id: string | null) => void;
  onActivateHotspot: (hotspot: Hotspot) => void;
  onCameraPoseChange: (pose: ViewState) => void;
  onMoveHotspot: (id: string, to: ViewDirection) => void;
  /** Given only while a placement is pending. */
  onPlaceHotspot?: (at: ViewDirection) => void;
  onUpdatePolygon: (id: string, corners: ViewDirection[]) => void;
}

/** The active scene's id with the hotspot, unless the hotspot is gone or locked against moving. */
function movable(session: ViewEditing, id: string): string | null {
  const sceneId = session.activeScene()?.id;
  const hotspot = sceneId ? findHotspotIn(session.getState().document, sceneId, id) : undefined;
  return hotspot && !hotspot.locked ? sceneId! : null;
}

/** The callbacks for the view of the active scene; `placing` adds the click that places a hotspot. */
export function panoramaViewCallbacks(session: ViewEditing, placing: boolean): PanoramaViewCallbacks {
  return {
    onSelectHotspot: (id) => session.selectHotspot(id),
    onActivateHotspot: (hotspot) => {
      const current = session.activeScene()?.id;
      const exists = hotspot.type === 'navigation' && session.getState().document.scenes.some((s) => s.id === hotspot.targetSceneId);
      if (hotspot.type === 'navigation' && exists && hotspot.targetSceneId !== current) session.setActiveScene(hotspot.targetSceneId);
      else session.selectHotspot(hotspot.id);
    },
    onCameraPoseChange: session.setCamera,
    onMoveHotspot: (id, to) => {
      const sceneId = movable(session, id);
      if (sceneId) session.apply(moveHotspot(session.getState().document, sceneId, id, to));
    },
    onPlaceHotspot: placing ? (at) => placeAt(session, at) : undefined,
    onUpdatePolygon: (id, corners) => {
      const sceneId = movable(session, id);
      if (sceneId) session.apply(updateHotspotPolygon(session.getState().document, sceneId, id, corners));
    },
  };
}
