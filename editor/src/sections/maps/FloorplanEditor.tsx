import { useEffect, useState } from 'react';
import { Compass, MapPin, Trash2 } from 'lucide-react';
import type { FloorplanKind, FloorplanPinStyle, TourDocument, TourFloorplan } from '../../model.ts';
import { assetLoadableUrl, floorplanPinColor } from '../../model.ts';
import { addPin, isPlaced, movePin, renameFloorplan, setFloorplanSettings, unplacedScenes, updatePin } from '../../operations/floorplans.ts';
import { useSession, useUi } from '../../shared/hooks.ts';
import { Choice, NumberInput, Toggle } from '../settings/fields.tsx';
import { askToDeleteFloorplan, askToDeletePin } from './mapDeletions.ts';
import { PlanPicture } from './PlanPicture.tsx';

/** A text field that stores its value when the author leaves it (or presses Enter). */
function CommitField({ label, value, onCommit, maxLength }: { label: string; value: string; onCommit: (text: string) => void; maxLength?: number }) {
  const [text, setText] = useState(value);
  useEffect(() => setText(value), [value]);
  const commit = () => text !== value && onCommit(text);
  return (
    <label className="field">
      <span>{label}</span>
      <input value={text} maxLength={maxLength} onChange={(e) => setText(e.target.value)} onBlur={commit} onKeyDown={(e) => e.key === 'Enter' && commit()} />
    </label>
  );
}

/** Custom-image maps: the list of maps, the selected map with its pins, and the settings of map and pin. */
export function FloorplanEditor({ document, plan }: { document: TourDocument; plan: TourFloorplan }) {
  const session = useSession();
  const activeSceneId = useUi((ui) => ui.activeSceneId) ?? document.scenes[0]?.id ?? null;
  const [pinSceneId, setPinSceneId] = useState<string>(activeSceneId ?? '');
  const [selectedPinId, setSelectedPinId] = useState<string | null>(null);
  const pin = plan.markers.find((m) => m.id === selectedPinId) ?? null;
  const asset = document.assets.find((a) => a.id === plan.assetId);
  const quickPicks = unplacedScenes(document, plan.id);
  const chosenScene = document.scenes.find((s) => s.id === pinSceneId);

  const addAt = (x: number, y: number) => {
    if (!chosenScene) {
      session.setStatus('Choose the scene to pin first');
      return;
    }
    // A scene is pinned once per map: a click with a placed scene chosen only lets go of the selected pin.
    if (isPlaced(session.getState().document, plan.id, chosenScene.id)) {
      setSelectedPinId(null);
      return;
    }
    const result = addPin(session.getState().document, plan.id, chosenScene.id, x, y);
    session.apply(result);
    const added = result?.document.floorplans.find((f) => f.id === plan.id)?.markers.at(-1);
    if (added) setSelectedPinId(added.id);
    const next = unplacedScenes(result?.document ?? document, plan.id)[0];
    if (next) setPinSceneId(next.id);
  };

  return (
    <div className="floorplan-editor">
      <div className="plan-main">
        <div className="pin-chooser">
          <label className="field">
            <span>Pin scene</span>
            <select value={pinSceneId} onChange={(e) => setPinSceneId(e.target.value)} aria-label="Pin scene">
              {document.scenes.map((s) => (
                <option key={s.id} value={s.id}>
                  {s.name}
                </option>
              ))}
            </select>
          </label>
          {quickPicks.length > 0 && (
            <div className="quick-picks" aria-label="Scenes not placed yet">
              {quickPicks.map((s) => (
                <button key={s.id} type="button" className={`pill-btn ${s.id === pinSceneId ? 'pill-on' : ''}`} onClick={() => setPinSceneId(s.id)}>
                  <MapPin size={12} /> {s.name}
                </button>
              ))}
            </div>
          )}
          <p className="muted small">{quickPicks.length === 0 ? 'Every scene is on this map.' : `Click the map to pin ${chosenScene && !isPlaced(document, plan.id, chosenScene.id) ? `"${chosenScene.name}"` : 'a scene'}.`} Drag pins to move them; drag the handle of the selected pin's cone to set where its view looks.</p>
        </div>
        <PlanPicture
          document={document}
          plan={plan}
          url={assetLoadableUrl(asset)}
          selectedPinId={selectedPinId}
          activeSceneId={activeSceneId}
          onAddPin={addAt}
          onSelectPin={setSelectedPinId}
          onMovePin={(id, x, y) => session.apply(movePin(session.getState().document, plan.id, id, x, y))}
          onHeading={(id, heading) => session.apply(updatePin(session.getState().document, plan.id, id, { heading }))}
          onNorth={(north) => session.apply(setFloorplanSettings(session.getState().document, plan.id, { north }))}
          onOpenScene={(sceneId) => {
            session.setActiveScene(sceneId);
            session.setSection('scenes');
          }}
        />
      </div>
      <aside className="plan-side">
        <section className="card settings-card">
          <h2>Map</h2>
          <CommitField label="Name" value={plan.name} onCommit={(t) => session.apply(renameFloorplan(session.getState().document, plan.id, t))} />
          <Choice<FloorplanKind>
            label="Type"
            value={plan.kind ?? 'floor'}
            options={[
              ['floor', 'Floor plan'],
              ['site', 'Site map'],
            ]}
            onChange={(kind) => session.apply(setFloorplanSettings(document, plan.id, { kind }))}
          />
          <Choice<FloorplanPinStyle>
            label="Pin style"
            value={plan.pinStyle ?? 'dot'}
            options={[
              ['dot', 'Dot'],
              ['number', 'Number'],
              ['thumbnail', 'Photo'],
            ]}
            onChange={(pinStyle) => session.apply(setFloorplanSettings(document, plan.id, { pinStyle }))}
          />
          <label className="field color-field">
            <span>Pin colour</span>
            <span className="color-input">
              <input type="color" aria-label="Pin colour" value={floorplanPinColor(plan, document)} onChange={(e) => session.apply(setFloorplanSettings(document, plan.id, { pinColor: e.target.value }))} />
              {plan.pinColor && (
                <button type="button" className="link-btn" onClick={() => session.apply(setFloorplanSettings(document, plan.id, { pinColor: '' }))}>
                  Use the accent colour
                </button>
              )}
            </span>
          </label>
          <Toggle label="Compass" checked={plan.north !== undefined} onChange={(on) => session.apply(setFloorplanSettings(document, plan.id, { compass: on }))} />
          {plan.north !== undefined && (
            <label className="field">
              <span>
                <Compass size={13} /> North (degrees)
              </span>
              <NumberInput label="North" value={plan.north} onCommit={(north) => session.apply(setFloorplanSettings(session.getState().document, plan.id, { north }))} />
            </label>
          )}
          <button type="button" className="btn btn-small" onClick={() => void askToDeleteFloorplan(session, plan.id)}>
            <Trash2 size={14} /> Delete map
          </button>
        </section>
        {pin && (
          <section className="card settings-card" data-testid="pin-properties">
            <h2>Pin</h2>
            <CommitField label="Label" value={pin.label} onCommit={(label) => session.apply(updatePin(session.getState().document, plan.id, pin.id, { label }))} />
            <label className="field">
              <span>Scene</span>
              <select value={pin.sceneId} onChange={(e) => session.apply(updatePin(document, plan.id, pin.id, { sceneId: e.target.value }))}>
                {!document.scenes.some((s) => s.id === pin.sceneId) && <option value={pin.sceneId}>Missing scene</option>}
                {document.scenes.map((s) => (
                  <option key={s.id} value={s.id}>
                    {s.name}
                  </option>
                ))}
              </select>
            </label>
            <CommitField label="Number" value={pin.number ?? ''} maxLength={4} onCommit={(number) => session.apply(updatePin(session.getState().document, plan.id, pin.id, { number }))} />
            <label className="field">
              <span>View direction (degrees)</span>
              <NumberInput label="View direction" value={pin.heading ?? 0} onCommit={(heading) => session.apply(updatePin(session.getState().document, plan.id, pin.id, { heading }))} />
            </label>
            <button
              type="button"
              className="btn btn-small"
              onClick={() => void askToDeletePin(session, plan.id, pin.id).then((gone) => gone && setSelectedPinId(null))}
            >
              <Trash2 size={14} /> Delete pin
            </button>
          </section>
        )}
      </aside>
    </div>
  );
}
