import type { TourDocument, ViewerButtonKey } from '../../model.ts';
import { exploreDoneLink, INVALID_LINK_MESSAGE, mergeViewerDefaults, VIEWER_BUTTON_KEYS, VIEWER_BUTTON_LABELS } from '../../model.ts';
import { setViewerFields } from '../../operations/settings.ts';
import { useSession } from '../../shared/hooks.ts';
import { Music } from 'lucide-react';
import { importBackgroundMusic } from '../../import/pipeline.ts';
import { MEDIA_FILTERS } from '../../import/kinds.ts';
import { pickMediaFiles } from '../../import/picked.ts';
import { AssetChoice, Card, Choice, TextField, Toggle } from './fields.tsx';

/** What visitors see around the view: bars, buttons, maps, hotspot entrance, music, progress. */
export function VisitorPage({ document }: { document: TourDocument }) {
  const session = useSession();
  const viewer = mergeViewerDefaults(document.viewer);
  const set = (changes: Parameters<typeof setViewerFields>[1]) => session.apply(setViewerFields(document, changes));
  const setButton = (key: ViewerButtonKey, on: boolean) => set({ buttons: { ...viewer.buttons, [key]: on } });
  const doneUrlProblem = viewer.exploreDoneUrl && !exploreDoneLink(viewer.exploreDoneUrl) ? INVALID_LINK_MESSAGE : null;
  return (
    <div className="card-grid">
      <Card title="Bars and hints">
        <Toggle label="Title bar" hint="Tour title and current scene name at the top." checked={viewer.showTitle} onChange={(v) => set({ showTitle: v })} />
        <Choice
          label="Scene name"
          value={viewer.sceneTitle}
          options={[
            ['header', 'Under the tour title'],
            ['bottom', 'Large at the bottom'],
          ]}
          onChange={(v) => set({ sceneTitle: v })}
        />
        <Toggle label="Scene bar" hint="Scene thumbnails at the bottom to browse and jump between." checked={viewer.sceneMenu} onChange={(v) => set({ sceneMenu: v })} />
        <Toggle label="Previous / Next buttons" checked={viewer.sceneNavButtons} onChange={(v) => set({ sceneNavButtons: v })} />
        <Toggle label="Look-around hint" checked={viewer.showHint} onChange={(v) => set({ showHint: v })} />
        <Toggle label="Turn slowly while idle" checked={viewer.autoRotate} onChange={(v) => set({ autoRotate: v })} />
        <Toggle label="Share button" hint="Copies a link that opens the current scene, looking the same way." checked={viewer.shareButton} onChange={(v) => set({ shareButton: v })} />
      </Card>
      <Card title="Top-bar buttons">
        {VIEWER_BUTTON_KEYS.map((key) => (
          <Toggle key={key} label={VIEWER_BUTTON_LABELS[key]} checked={viewer.buttons[key]} onChange={(v) => setButton(key, v)} />
        ))}
      </Card>
      <Card title="Hotspots and maps">
        <Choice
          label="Hotspot entrance"
          value={viewer.hotspotEntrance}
          options={[
            ['pop', 'Pop in'],
            ['fade', 'Fade in'],
            ['off', 'No animation'],
          ]}
          onChange={(v) => set({ hotspotEntrance: v })}
        />
        <Toggle label="Scene preview on hover" checked={viewer.hotspotPreview} onChange={(v) => set({ hotspotPreview: v })} />
        <Toggle label="Live map" hint="A corner map of the floor plan showing where visitors are and which way they look." checked={viewer.floorplanMinimap} onChange={(v) => set({ floorplanMinimap: v })} />
        <Choice
          label="Clicking the corner map"
          value={viewer.mapLayout}
          options={[
            ['side', 'Side panel next to the view'],
            ['dialog', 'Large map in the middle'],
            ['corner', 'Corner map only'],
          ]}
          onChange={(v) => set({ mapLayout: v })}
        />
      </Card>
      <Card title="Music and progress">
        <AssetChoice
          label="Background music"
          value={viewer.backgroundAudioAssetId}
          assets={document.assets}
          kinds={['audio']}
          none="No music"
          onChange={(v) => set({ backgroundAudioAssetId: v })}
        />
        <button type="button" className="btn btn-small" onClick={() => void pickMediaFiles(MEDIA_FILTERS.audio, false).then((files) => importBackgroundMusic(session, files))}>
          <Music size={14} /> Import background music
        </button>
        <Toggle label="Show exploring progress" checked={viewer.exploreProgress} onChange={(v) => set({ exploreProgress: v })} />
        {viewer.exploreProgress && (
          <>
            <TextField label="Button text when everything is explored" value={viewer.exploreDoneLabel} onChange={(v) => set({ exploreDoneLabel: v })} />
            <TextField label="Button address" value={viewer.exploreDoneUrl} placeholder="https://" problem={doneUrlProblem} onChange={(v) => set({ exploreDoneUrl: v })} />
          </>
        )}
      </Card>
    </div>
  );
}
