import { useEffect, useState } from 'react';
import { Crosshair, ListPlus, Maximize2, Minimize2, MonitorPlay } from 'lucide-react';
import type { PreviewStart } from '../../export/workflow.ts';
import { setStartingView } from '../../operations/scenes.ts';
import { useActiveScene, useSession, useUi } from '../../shared/hooks.ts';
import { useAddThisView } from '../tour/GuidedTourPage.tsx';

/** Whether the page shows an element full screen, followed as it changes. */
function useFullscreen(): boolean {
  const [on, setOn] = useState(() => Boolean(document.fullscreenElement));
  useEffect(() => {
    const update = () => setOn(Boolean(document.fullscreenElement));
    document.addEventListener('fullscreenchange', update);
    return () => document.removeEventListener('fullscreenchange', update);
  }, []);
  return on;
}

/**
 * The buttons over the view (top right), each using the view's current pose. Previewing is offered only
 * where the tour can be previewed (with the desktop host) and opens the tour at this scene and view.
 */
export function ViewActions({ column, onPreview }: { column: () => HTMLElement | null; onPreview?: (start: PreviewStart) => void }) {
  const session = useSession();
  const scene = useActiveScene();
  const busy = useUi((ui) => ui.busy);
  const addThisView = useAddThisView();
  const fullscreen = useFullscreen();
  if (!scene) return null;

  const toggleFullscreen = async () => {
    if (document.fullscreenElement) {
      await document.exitFullscreen().catch(() => session.setStatus('Could not exit fullscreen'));
      return;
    }
    const target = column();
    if (!target?.requestFullscreen) {
      session.setStatus('Fullscreen is not available in this browser');
      return;
    }
    await target.requestFullscreen().catch(() => session.setStatus('Fullscreen is not available in this browser'));
  };

  return (
    <div className="view-actions" data-testid="view-actions">
      {onPreview && session.commands && (
        <button
          type="button"
          className="view-action"
          title="Preview the tour in your browser from this view"
          aria-label="Preview the tour in your browser from this view"
          disabled={busy}
          onClick={() => onPreview({ sceneId: scene.id, view: session.camera.get() })}
        >
          <MonitorPlay size={16} />
        </button>
      )}
      <button type="button" className="view-action" title="Add this view to the guided tour" aria-label="Add this view to the guided tour" onClick={addThisView}>
        <ListPlus size={16} />
      </button>
      <button
        type="button"
        className="view-action"
        title="Set as starting view"
        aria-label="Set as starting view"
        onClick={() => session.apply(setStartingView(session.getState().document, scene.id, session.camera.get()))}
      >
        <Crosshair size={16} />
      </button>
      <button
        type="button"
        className="view-action"
        title={fullscreen ? 'Exit full screen' : 'Full screen'}
        aria-label={fullscreen ? 'Exit full screen' : 'Full screen'}
        onClick={() => void toggleFullscreen()}
      >
        {fullscreen ? <Minimize2 size={16} /> : <Maximize2 size={16} />}
      </button>
    </div>
  );
}
