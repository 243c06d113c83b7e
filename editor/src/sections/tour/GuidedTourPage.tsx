import { ArrowDown, ArrowUp, Camera, ListPlus, Trash2 } from 'lucide-react';
import type { TourDocument } from '../../model.ts';
import { formatTourDuration } from '../../model.ts';
import { addedStopToast, addViewToGuidedTour, guidedTourOf, guidedTourSeconds, moveStop, oneStopPerScene, removeStop, setGuidedOptions, updateStop } from '../../operations/guidedTour.ts';
import { plural } from '../../words.ts';
import { useActiveScene, useSession } from '../../shared/hooks.ts';
import { AssetChoice, Card, Choice, NumberInput, Toggle } from '../settings/fields.tsx';

const KIOSK_CHOICES = [
  [0, 'Never'],
  [30, '30 s'],
  [60, '1 min'],
  [120, '2 min'],
  [300, '5 min'],
] as const;

/** Adds the panorama view's current direction as a stop, with the toast that says where to edit it. */
export function useAddThisView() {
  const session = useSession();
  const scene = useActiveScene();
  return () => {
    if (!scene) return;
    const result = addViewToGuidedTour(session.getState().document, scene.id, session.camera.get());
    session.apply(result);
    if (result) session.setStatus(addedStopToast(guidedTourOf(result.document).stops.length));
  };
}

/** The guided tour: its options and its stops in playing order. */
export function GuidedTourPage({ document }: { document: TourDocument }) {
  const session = useSession();
  const tour = guidedTourOf(document);
  const addThisView = useAddThisView();
  const kiosk = KIOSK_CHOICES.some(([s]) => s === tour.idleRestartSeconds) ? tour.idleRestartSeconds : 0;
  return (
    <div className="card-grid">
      <Card title="Guided tour">
        <Toggle label="Show the Play tour button" checked={tour.enabled} onChange={(v) => session.apply(setGuidedOptions(document, { enabled: v }))} />
        <Toggle label="Start automatically" hint="Plays as soon as a visitor enters the tour." checked={tour.autoStart} onChange={(v) => session.apply(setGuidedOptions(document, { autoStart: v }))} />
        <Toggle label="Loop" hint="Starts again from the first stop after the last one." checked={tour.loop} onChange={(v) => session.apply(setGuidedOptions(document, { loop: v }))} />
        <Choice label="Kiosk restart after no touch" value={kiosk} options={KIOSK_CHOICES} onChange={(v) => session.apply(setGuidedOptions(document, { idleRestartSeconds: v }))} />
      </Card>
      <Card title="Stops" wide>
        <p className="muted" data-testid="guided-summary">
          {tour.stops.length} {plural(tour.stops.length, 'stop')} · {formatTourDuration(guidedTourSeconds(tour))}
        </p>
        <div className="button-row">
          <button type="button" className="btn btn-small" disabled={document.scenes.length === 0} onClick={addThisView}>
            <Camera size={14} /> Add this view to the guided tour
          </button>
          <button type="button" className="btn btn-small" disabled={document.scenes.length === 0} onClick={() => session.apply(oneStopPerScene(document))}>
            <ListPlus size={14} /> One stop per scene
          </button>
        </div>
        <ol className="stop-list">
          {tour.stops.map((stop, i) => (
            <li key={stop.id} className="stop" data-testid="guided-stop">
              <div className="inline-row">
                <strong className="stop-number">{i + 1}</strong>
                <select aria-label={`Scene of stop ${i + 1}`} value={stop.sceneId} onChange={(e) => session.apply(updateStop(document, stop.id, { sceneId: e.target.value }))}>
                  {!document.scenes.some((s) => s.id === stop.sceneId) && <option value={stop.sceneId}>Missing scene</option>}
                  {document.scenes.map((s) => (
                    <option key={s.id} value={s.id}>
                      {s.name}
                    </option>
                  ))}
                </select>
                <label className="points">
                  Seconds{' '}
                  <NumberInput label={`Seconds of stop ${i + 1}`} min={3} max={60} value={stop.durationSeconds} onCommit={(n) => session.apply(updateStop(session.getState().document, stop.id, { durationSeconds: n }))} />
                </label>
                <button type="button" className="icon-btn" aria-label={`Move stop ${i + 1} up`} disabled={i === 0} onClick={() => session.apply(moveStop(document, stop.id, -1))}>
                  <ArrowUp size={14} />
                </button>
                <button type="button" className="icon-btn" aria-label={`Move stop ${i + 1} down`} disabled={i === tour.stops.length - 1} onClick={() => session.apply(moveStop(document, stop.id, 1))}>
                  <ArrowDown size={14} />
                </button>
                <button type="button" className="icon-btn" aria-label={`Remove stop ${i + 1}`} onClick={() => session.apply(removeStop(document, stop.id))}>
                  <Trash2 size={14} />
                </button>
              </div>
              <input aria-label={`Caption of stop ${i + 1}`} placeholder="Caption (optional)" value={stop.caption ?? ''} onChange={(e) => session.apply(updateStop(document, stop.id, { caption: e.target.value }))} />
              <div className="inline-row">
                <AssetChoice label="Voice-over" value={stop.narrationAssetId} assets={document.assets} kinds={['audio']} none="None" onChange={(v) => session.apply(updateStop(document, stop.id, { narrationAssetId: v }))} />
                <span className="muted small">{stop.view ? `Turns to ${stop.view.yaw}°, ${stop.view.pitch}°` : "Scene's starting view"}</span>
                {stop.view && (
                  <button type="button" className="link-btn" onClick={() => session.apply(updateStop(document, stop.id, { view: null }))}>
                    Use starting view
                  </button>
                )}
              </div>
            </li>
          ))}
        </ol>
      </Card>
    </div>
  );
}
