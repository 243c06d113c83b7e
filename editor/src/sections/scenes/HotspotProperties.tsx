import { ChevronDown, ChevronLeft, ChevronRight, ChevronUp, Copy, Crosshair, Eye, Lock, Map as MapIcon, Save, Trash2, Unlock, Upload } from 'lucide-react';
import { useState } from 'react';
import type { ReactNode } from 'react';
import type { KeyboardEvent as ReactKeyboardEvent, MouseEvent as ReactMouseEvent } from 'react';
import type {
  Hotspot,
  HotspotOfType,
  HotspotShape,
  HotspotType,
  ImageHotspot,
  InfoHotspot,
  MediaHotspot,
  NavigationHotspot,
  ObjectHotspot,
  TextHotspot,
  TourDocument,
  TourScene,
} from '../../model.ts';
import { assetLoadableUrl, calloutPoleHeight, clampIconSize, DEFAULT_ICON_SIZE, HOTSPOT_ICONS, hotspotColor, hotspotShape, hotspotTypeInfo } from '../../model.ts';
import * as ops from '../../operations/hotspots.ts';
import { copyHotspot } from '../../operations/hotspotCopies.ts';
import {
  applyHotspotStyle,
  applyInfoTemplate,
  deleteHotspotStyle,
  INFO_TEMPLATES,
  SAVE_STYLE_PROMPT,
  saveHotspotStyle,
  STYLE_NAME_TAKEN,
  styleNameTaken,
  suggestedStyleName,
} from '../../operations/hotspotStyles.ts';
import type { EditResult } from '../../operations/result.ts';
import { askToDeleteSelectedHotspot } from '../../session/deletions.ts';
import { uploadGalleryPicture, uploadInfoPicture, uploadMarkerImage, uploadModel } from '../../session/hotspotFiles.ts';
import { resetArrivalView, startArrivalPick } from '../../session/placement.ts';
import type { EditorSession } from '../../session/session.ts';
import { useSession } from '../../shared/hooks.ts';
import { TextDialog } from '../../shared/DialogLayer.tsx';
import { useChoicePreference } from '../../shared/preferences.ts';
import { NavigationBoard } from '../maps/NavigationBoard.tsx';
import { ModelAssetViewer } from '../../views/model/ModelAssetViewer.tsx';
import { PositionMiniMap } from './PositionMiniMap.tsx';
import { NameField } from '../NameInput.tsx';
import { CheckField, ColorField, FieldNote, NumberField, RangeField, SelectField, TextField } from './fields.tsx';

const TABS = ['content', 'appearance', 'position', 'options'] as const;
type Tab = (typeof TABS)[number];

const tabTitle = (tab: Tab, hotspot: Hotspot) => (tab === 'content' ? kindOf(hotspot).contentTab : tab[0].toUpperCase() + tab.slice(1));

/** The edit applied to the document as it is now, for the hotspot shown. */
type Edit = (make: (document: TourDocument, sceneId: string, hotspotId: string) => EditResult | null) => void;

interface PaneProps<T extends Hotspot = Hotspot> {
  session: EditorSession;
  document: TourDocument;
  scene: TourScene;
  hotspot: T;
  edit: Edit;
}

/** A kind's own options: the hotspot, a change of its options, and a check box for one of its flags. */
interface OptionProps<T extends Hotspot> {
  hotspot: T;
  set: (changes: Parameters<typeof ops.setOptions>[3]) => void;
  flag: (field: string, label: string) => ReactNode;
}

/** What one hotspot kind adds to the properties: its first tab and the options only it has. */
interface KindProperties<T extends Hotspot> {
  /** The first tab's title. */
  contentTab: string;
  Content: (props: PaneProps<T>) => ReactNode;
  Options?: (props: OptionProps<T>) => ReactNode;
  /** It opens a popup, whose size can be chosen. */
  popup: boolean;
  /** It takes a shape (marker, landmark or highlight); wall text is a shape of its own. */
  shaped: boolean;
}

type KindPropertiesTable = { [K in HotspotType]: KindProperties<HotspotOfType<K>> };

/** Each kind's entry; a kind missing here fails the type check. */
const KINDS: KindPropertiesTable = {
  navigation: {
    contentTab: 'Destination',
    Content: (props) => <DestinationPane {...props} />,
    Options: ({ flag }) => flag('previewOnHover', 'Preview the scene on hover'),
    popup: false,
    shaped: true,
  },
  info: { contentTab: 'Content', Content: (props) => <InfoPane {...props} />, popup: true, shaped: true },
  text: { contentTab: 'Text', Content: (props) => <WallTextPane {...props} />, Options: (props) => <WallTextOptions {...props} />, popup: false, shaped: false },
  image: {
    contentTab: 'Content',
    Content: (props) => (
      <MediaPane {...props}>
        <GalleryField {...props} />
      </MediaPane>
    ),
    Options: ({ hotspot, set }) => <TextField label="Caption" maxLength={160} value={hotspot.caption ?? ''} onChange={(caption) => set({ caption })} />,
    popup: true,
    shaped: true,
  },
  video: {
    contentTab: 'Content',
    Content: (props) => <MediaPane {...props} />,
    Options: ({ flag }) => [flag('autoplay', 'Play automatically'), flag('loop', 'Loop'), flag('muted', 'Muted'), flag('onWall', 'Play on the wall')],
    popup: true,
    shaped: true,
  },
  audio: {
    contentTab: 'Content',
    Content: (props) => <MediaPane {...props} />,
    Options: ({ flag }) => [flag('autoplay', 'Play automatically'), flag('loop', 'Loop'), flag('directional', 'Sound from its direction')],
    popup: true,
    shaped: true,
  },
  document: {
    contentTab: 'Content',
    Content: (props) => <MediaPane {...props} />,
    Options: ({ hotspot, set }) => <NumberField label="Start page" min={1} value={hotspot.startPage ?? 1} onChange={(startPage) => set({ startPage })} />,
    popup: true,
    shaped: true,
  },
  object: {
    contentTab: 'Content',
    Content: (props) => (
      <MediaPane {...props}>
        <CompactModelView document={props.document} hotspot={props.hotspot} />
      </MediaPane>
    ),
    Options: ({ flag }) => flag('autoRotate', 'Turn by itself'),
    popup: true,
    shaped: true,
  },
};

/** The entry of a hotspot's kind, typed for any hotspot (the table pairs each kind with its own entry). */
const kindOf = (hotspot: Hotspot) => KINDS[hotspot.type] as KindProperties<Hotspot>;

/** The selected hotspot's properties, in tabs; the chosen tab is remembered. */
export function HotspotProperties({ document, scene, hotspot }: { document: TourDocument; scene: TourScene; hotspot: Hotspot }) {
  const session = useSession();
  const [tab, setTab] = useChoicePreference<Tab>('vrt-editor-hotspot-tab', TABS, 'content');
  const edit: Edit = (make) => session.apply(make(session.getState().document, scene.id, hotspot.id));
  const props: PaneProps = { session, document, scene, hotspot, edit };
  const Lock_ = hotspot.locked ? Lock : Unlock;
  return (
    <section className="prop-group" data-testid="hotspot-properties">
      <div className="prop-head">
        <h3>{hotspotTypeInfo(hotspot.type)?.name ?? 'Hotspot'}</h3>
        <button
          type="button"
          className="icon-btn small"
          title={hotspot.locked ? 'Unlock hotspot' : 'Lock hotspot'}
          aria-label={hotspot.locked ? 'Unlock hotspot' : 'Lock hotspot'}
          aria-pressed={hotspot.locked === true}
          onClick={() => edit((d, s, h) => ops.setLocked(d, s, h, !hotspot.locked))}
        >
          <Lock_ size={14} />
        </button>
        <button type="button" className="icon-btn small" title="Duplicate here" aria-label="Duplicate here" onClick={() => edit((d, s, h) => copyHotspot(d, s, h, s))}>
          <Copy size={14} />
        </button>
        <button type="button" className="icon-btn small danger" title="Delete hotspot" aria-label="Delete hotspot" onClick={() => void askToDeleteSelectedHotspot(session)}>
          <Trash2 size={14} />
        </button>
      </div>
      <NameField label="Label" value={hotspot.label} onChange={(text) => edit((d, s, h) => ops.renameHotspot(d, s, h, text))} />
      <div className="prop-tabs" role="tablist">
        {TABS.map((t) => (
          <button key={t} type="button" role="tab" aria-selected={tab === t} className={tab === t ? 'on' : ''} onClick={() => setTab(t)}>
            {tabTitle(t, hotspot)}
          </button>
        ))}
      </div>
      <div role="tabpanel" aria-label={tabTitle(tab, hotspot)}>
        {tab === 'content' && kindOf(hotspot).Content(props)}
        {tab === 'appearance' && <AppearancePane {...props} />}
        {tab === 'position' && <PositionPane {...props} />}
        {tab === 'options' && <OptionsPane {...props} />}
      </div>
    </section>
  );
}

const NAVIGATION_STYLES = [
  ['jump', 'Marker'],
  ['move', 'Floor ring'],
  ['arrow', 'Floor arrow'],
  ['pointer', 'Standing arrow'],
] as const;
const TRANSITIONS = [
  ['none', 'None'],
  ['fade', 'Fade'],
  ['crossfade', 'Cross-fade'],
  ['zoom', 'Zoom'],
] as const;

/** The tour's navigation map in a dialog, on which a click on a scene makes it the destination. */
function DestinationMap({ document, scene, hotspot, edit, onClose }: PaneProps<NavigationHotspot> & { onClose: () => void }) {
  return (
    <TextDialog title="Choose the destination on the navigation map" icon={<MapIcon size={18} />} onClose={onClose}>
      <div className={`generated-map destination-map map-theme-${document.siteMap.themeId}`} data-testid="destination-map">
        <NavigationBoard
          document={document}
          cardClass={(id) => (id === scene.id ? 'active' : id === hotspot.targetSceneId ? 'target' : '')}
          isDisabled={(id) => id === scene.id}
          cardNote={(id) => (id === scene.id ? 'This scene' : id === hotspot.targetSceneId ? 'Current destination' : null)}
          onPickScene={(id) => {
            edit((d, s, h) => ops.setTarget(d, s, h, id));
            onClose();
          }}
        />
      </div>
    </TextDialog>
  );
}

function DestinationPane(props: PaneProps<NavigationHotspot>) {
  const { session, document, scene, hotspot, edit } = props;
  const targets = document.scenes.filter((s) => s.id !== scene.id);
  const view = hotspot.targetView;
  const [mapOpen, setMapOpen] = useState(false);
  return (
    <>
      <SelectField
        label="Goes to"
        value={hotspot.targetSceneId}
        options={[...(targets.some((s) => s.id === hotspot.targetSceneId) ? [] : [[hotspot.targetSceneId, 'Choose a scene'] as const]), ...targets.map((s) => [s.id, s.name] as const)]}
        onChange={(id) => edit((d, s, h) => ops.setTarget(d, s, h, id))}
      />
      <button type="button" className="btn btn-small" disabled={targets.length === 0} onClick={() => setMapOpen(true)}>
        <MapIcon size={14} /> Choose on the navigation map
      </button>
      {mapOpen && <DestinationMap {...props} onClose={() => setMapOpen(false)} />}
      <SelectField label="Style" value={hotspot.navigationStyle ?? 'jump'} options={NAVIGATION_STYLES} onChange={(v) => edit((d, s, h) => ops.setNavigationStyle(d, s, h, v))} />
      {hotspot.navigationStyle === 'arrow' && (
        <NumberField label="Arrow direction" value={hotspot.arrowDirection ?? 0} onChange={(v) => edit((d, s, h) => ops.setArrow(d, s, h, v))} />
      )}
      <div className="field-row">
        <SelectField
          label="Transition"
          value={hotspot.transitionEffect ?? 'fade'}
          options={TRANSITIONS}
          onChange={(v) => edit((d, s, h) => ops.setTransition(d, s, h, { transitionEffect: v }))}
        />
        <NumberField
          label="Speed (ms)"
          value={hotspot.transitionSpeedMs ?? 450}
          min={0}
          step={50}
          onChange={(v) => edit((d, s, h) => ops.setTransition(d, s, h, { transitionSpeedMs: Math.max(0, Math.round(v)) }))}
        />
      </div>
      <FieldNote label="Arrival view">{view ? `Yaw ${view.yaw}°, pitch ${view.pitch}°, fov ${view.fov}°` : "The scene's starting view"}</FieldNote>
      <div className="button-row">
        <button type="button" className="btn btn-small" onClick={() => startArrivalPick(session, scene.id, hotspot.id)}>
          <Eye size={14} /> {view ? 'Change' : 'Choose view'}
        </button>
        {view && (
          <button type="button" className="btn btn-small" onClick={() => resetArrivalView(session, scene.id, hotspot.id)}>
            Reset
          </button>
        )}
      </div>
    </>
  );
}

function InfoPane({ session, document, scene, hotspot, edit }: PaneProps<InfoHotspot>) {
  const picture = document.assets.find((a) => a.id === hotspot.imageAssetId);
  const models = document.assets.filter((a) => a.kind === 'object');
  return (
    <>
      <TextField
        label="Description"
        multiline
        maxLength={2000}
        value={hotspot.description ?? ''}
        onChange={(text) => edit((d, s, h) => ops.setInfoContent(d, s, h, { description: text }))}
      />
      <SelectField
        label="Start from a template"
        value=""
        options={[['', 'Choose a template'], ...INFO_TEMPLATES.map((t) => [t.name, t.name] as const)]}
        onChange={(name) => name && edit((d, s, h) => applyInfoTemplate(d, s, h, name))}
      />
      <TextField label="Website link" value={hotspot.linkUrl ?? ''} placeholder="https://" onChange={(text) => edit((d, s, h) => ops.setInfoContent(d, s, h, { linkUrl: text }))} />
      <TextField label="Button text" value={hotspot.linkLabel ?? ''} placeholder="Visit website" onChange={(text) => edit((d, s, h) => ops.setInfoContent(d, s, h, { linkLabel: text }))} />
      <CheckField label="Open the website directly" checked={hotspot.linkOpensDirectly === true} onChange={(on) => edit((d, s, h) => ops.setInfoContent(d, s, h, { linkOpensDirectly: on || null } as ops.InfoContent))} />
      <FieldNote label="Picture">{picture ? picture.name : 'None'}</FieldNote>
      <div className="button-row">
        <button type="button" className="btn btn-small" onClick={() => void uploadInfoPicture(session, scene.id, hotspot.id)}>
          <Upload size={14} /> Upload picture
        </button>
        {picture && (
          <button type="button" className="btn btn-small" onClick={() => edit((d, s, h) => ops.setOptions(d, s, h, { imageAssetId: null }))}>
            Remove picture
          </button>
        )}
      </div>
      <SelectField
        label="3D view"
        value={hotspot.objectAssetId ?? ''}
        options={[['', 'No 3D view'], ...models.map((a) => [a.id, a.name] as const)]}
        onChange={(id) => edit((d, s, h) => ops.setInfoContent(d, s, h, { objectAssetId: id }))}
      />
      <button type="button" className="btn btn-small" onClick={() => void uploadModel(session, scene.id, hotspot.id)}>
        <Upload size={14} /> Upload 3D model
      </button>
    </>
  );
}

const ALIGNS = [
  ['left', 'Left'],
  ['center', 'Centre'],
  ['right', 'Right'],
] as const;

function WallTextPane({ hotspot, edit }: PaneProps<TextHotspot>) {
  return (
    <>
      <TextField label="Text" multiline value={hotspot.text} onChange={(text) => edit((d, s, h) => ops.editWallText(d, s, h, { text }))} />
      <TextField label="Subtitle" value={hotspot.subtitle ?? ''} onChange={(subtitle) => edit((d, s, h) => ops.editWallText(d, s, h, { subtitle }))} />
      <RangeField label="Size" min={24} max={96} value={hotspot.textSize ?? 56} onChange={(textSize) => edit((d, s, h) => ops.editWallText(d, s, h, { textSize }))} />
      <div className="field-row">
        <ColorField label="Colour" value={hotspot.textColor ?? '#60a5fa'} onChange={(textColor) => edit((d, s, h) => ops.editWallText(d, s, h, { textColor }))} />
        <SelectField label="Alignment" value={hotspot.textAlign ?? 'center'} options={ALIGNS} onChange={(textAlign) => edit((d, s, h) => ops.editWallText(d, s, h, { textAlign }))} />
      </div>
    </>
  );
}

/** The chosen 3D model, turning by itself in the small form of the model view. */
function CompactModelView({ document, hotspot }: { document: TourDocument; hotspot: ObjectHotspot }) {
  const asset = document.assets.find((a) => a.id === hotspot.assetId);
  return (
    <div className="field" data-testid="media-model-view">
      <span>3D view</span>
      <ModelAssetViewer source={assetLoadableUrl(asset)} label={asset?.name ?? hotspot.label ?? '3D model'} compact />
    </div>
  );
}

/** What every media kind shows first (title, description, file), then the kind's own part. */
function MediaPane({ document, hotspot, edit, children }: PaneProps<MediaHotspot> & { children?: ReactNode }) {
  const files = document.assets.filter((a) => a.kind === hotspot.type);
  return (
    <>
      <TextField label="Title" value={hotspot.title ?? ''} onChange={(title) => edit((d, s, h) => ops.setMediaContent(d, s, h, { title }))} />
      <TextField label="Description" multiline value={hotspot.description ?? ''} onChange={(description) => edit((d, s, h) => ops.setMediaContent(d, s, h, { description }))} />
      <SelectField
        label="File"
        value={hotspot.assetId}
        options={[...(files.some((a) => a.id === hotspot.assetId) ? [] : [[hotspot.assetId, 'Missing file'] as const]), ...files.map((a) => [a.id, a.name] as const)]}
        onChange={(assetId) => edit((d, s, h) => ops.setMediaContent(d, s, h, { assetId }))}
      />
      {children}
    </>
  );
}

/** A picture hotspot's further pictures. */
function GalleryField({ session, document, scene, hotspot }: PaneProps<ImageHotspot>) {
  return (
    <>
      <FieldNote label="Gallery">
        {(hotspot.gallery ?? []).length === 0 ? 'Only the main picture' : (hotspot.gallery ?? []).map((g) => document.assets.find((a) => a.id === g.assetId)?.name ?? 'Missing file').join(', ')}
      </FieldNote>
      <button type="button" className="btn btn-small" onClick={() => void uploadGalleryPicture(session, scene.id, hotspot.id)}>
        <Upload size={14} /> Add gallery picture
      </button>
    </>
  );
}

const SHAPES: ReadonlyArray<readonly [HotspotShape, string]> = [
  ['marker', 'Marker'],
  ['landmark', 'Landmark'],
  ['highlight', 'Highlight'],
];
const LABEL_MODES = [
  ['hidden', 'Hidden'],
  ['hover', 'On hover'],
  ['always', 'Always'],
  ['tag', 'Tag'],
] as const;
const MARKER_SHAPES = [
  ['circle', 'Circle'],
  ['diamond', 'Diamond'],
  ['square', 'Square'],
  ['ring', 'Ring'],
] as const;

/** Turns the hotspot into the chosen shape, with that shape's message. */
function shapeEdit(shape: HotspotShape) {
  if (shape === 'highlight') return ops.turnIntoHighlight;
  if (shape === 'landmark') return (d: TourDocument, s: string, h: string) => ops.editLandmark(d, s, h);
  return ops.turnIntoMarker;
}

async function askToSaveStyle(session: EditorSession, sceneId: string, hotspotId: string): Promise<void> {
  const document = session.getState().document;
  const name = await session.dialogs.prompt(
    SAVE_STYLE_PROMPT.title,
    { label: SAVE_STYLE_PROMPT.field, suggestion: suggestedStyleName(document), problem: (value) => (styleNameTaken(session.getState().document, value) ? STYLE_NAME_TAKEN : null) },
    SAVE_STYLE_PROMPT.confirmLabel,
  );
  if (name !== null) session.apply(saveHotspotStyle(session.getState().document, sceneId, hotspotId, name));
}

function AppearancePane({ session, document, scene, hotspot, edit }: PaneProps) {
  const shape = hotspotShape(hotspot);
  const isMarker = shape !== 'highlight';
  const marker = document.assets.find((a) => a.id === hotspot.iconAssetId);
  const presets = document.hotspotPresets ?? [];
  return (
    <>
      {kindOf(hotspot).shaped && (
        <div className="segmented" role="group" aria-label="Shape">
          {SHAPES.map(([value, text]) => (
            <button key={value} type="button" className={shape === value ? 'on' : ''} aria-pressed={shape === value} onClick={() => shape !== value && edit(shapeEdit(value))}>
              {text}
            </button>
          ))}
        </div>
      )}
      {shape === 'landmark' && (
        <>
          <TextField label="Second line" maxLength={80} value={hotspot.callout?.subtitle ?? ''} onChange={(subtitle) => edit((d, s, h) => ops.editLandmark(d, s, h, { subtitle }))} />
          <div className="field-row">
            <ColorField label="Card colour" value={hotspot.callout?.cardColor ?? '#111827'} onChange={(cardColor) => edit((d, s, h) => ops.editLandmark(d, s, h, { cardColor }))} />
            <NumberField label="Pole height" min={30} max={220} value={calloutPoleHeight(hotspot)} onChange={(poleHeight) => edit((d, s, h) => ops.editLandmark(d, s, h, { poleHeight }))} />
          </div>
        </>
      )}
      {/* A highlight is an outline: the marker's size, icon, picture, pulse and shape do not apply to it. */}
      {isMarker && <RangeField label="Size" min={24} max={72} value={clampIconSize(hotspot.iconSize ?? DEFAULT_ICON_SIZE)} onChange={(iconSize) => edit((d, s, h) => ops.setAppearance(d, s, h, { iconSize }))} />}
      <div className="field-row">
        <ColorField label="Colour" value={hotspotColor(hotspot)} onChange={(iconColor) => edit((d, s, h) => ops.setAppearance(d, s, h, { iconColor }))} />
        {isMarker && <SelectField label="Icon" value={hotspot.iconName ?? 'default'} options={HOTSPOT_ICONS.map((i) => [i.name, i.label] as const)} onChange={(iconName) => edit((d, s, h) => ops.setAppearance(d, s, h, { iconName }))} />}
      </div>
      {isMarker && (
        <>
      <FieldNote label="Marker image">{marker ? marker.name : 'None - the icon is shown'}</FieldNote>
      <div className="button-row">
        <button type="button" className="btn btn-small" onClick={() => void uploadMarkerImage(session, scene.id, hotspot.id)}>
          <Upload size={14} /> Upload marker image
        </button>
        {marker && (
          <button type="button" className="btn btn-small" onClick={() => edit((d, s, h) => ops.setAppearance(d, s, h, { iconAssetId: null }))}>
            Use the icon
          </button>
        )}
      </div>
      <CheckField label="Pulse" checked={hotspot.pulse === true} onChange={(pulse) => edit((d, s, h) => ops.setAppearance(d, s, h, { pulse }))} />
        </>
      )}
      <div className="field-row">
        <SelectField label="Label" value={hotspot.labelMode ?? 'hover'} options={LABEL_MODES} onChange={(labelMode) => edit((d, s, h) => ops.setAppearance(d, s, h, { labelMode }))} />
        {isMarker && <SelectField label="Marker shape" value={hotspot.markerShape ?? 'circle'} options={MARKER_SHAPES} onChange={(markerShape) => edit((d, s, h) => ops.setAppearance(d, s, h, { markerShape }))} />}
      </div>
      <SelectField
        label="Saved styles"
        value=""
        options={[['', presets.length ? 'Apply a saved style' : 'No saved styles yet'], ...presets.map((p) => [p.id, p.name] as const)]}
        onChange={(id) => id && edit((d, s, h) => applyHotspotStyle(d, s, h, id))}
      />
      <div className="button-row">
        <button type="button" className="btn btn-small" onClick={() => void askToSaveStyle(session, scene.id, hotspot.id)}>
          <Save size={14} /> Save this style
        </button>
      </div>
      {presets.map((p) => (
        <div key={p.id} className="check">
          <span>{p.name}</span>
          <button type="button" className="icon-btn small danger" title={`Delete style ${p.name}`} aria-label={`Delete style ${p.name}`} onClick={() => session.apply(deleteHotspotStyle(session.getState().document, p.id))}>
            <Trash2 size={13} />
          </button>
        </div>
      ))}
    </>
  );
}

/** ±1°, or ±10° with Shift. */
const nudgeStep = (event: ReactMouseEvent | ReactKeyboardEvent) => (event.shiftKey ? 10 : 1);

function PositionPane({ session, document, scene, hotspot, edit }: PaneProps) {
  const { yaw, pitch } = hotspot.position;
  const move = (to: { yaw?: number; pitch?: number }) => edit((d, s, h) => ops.moveHotspot(d, s, h, to));
  const wrap = (y: number) => ((((y + 180) % 360) + 360) % 360) - 180;
  const others = document.scenes.filter((s) => s.id !== scene.id);
  const picture = assetLoadableUrl(document.assets.find((a) => a.id === scene.panoramaAssetId));
  return (
    <>
      <PositionMiniMap hotspot={hotspot} picture={picture} onMove={move} />
      <div className="field-row">
        <NumberField label="Yaw" min={-180} max={180} value={Math.round(yaw * 10) / 10} onChange={(v) => move({ yaw: v })} />
        <NumberField label="Pitch" min={-90} max={90} value={Math.round(pitch * 10) / 10} onChange={(v) => move({ pitch: v })} />
      </div>
      <div className="button-row" aria-label="Nudge (Shift: 10°)">
        <button type="button" className="icon-btn" title="Left 1° (Shift: 10°)" aria-label="Nudge left" onClick={(e) => move({ yaw: wrap(yaw - nudgeStep(e)) })}>
          <ChevronLeft size={16} />
        </button>
        <button type="button" className="icon-btn" title="Right 1° (Shift: 10°)" aria-label="Nudge right" onClick={(e) => move({ yaw: wrap(yaw + nudgeStep(e)) })}>
          <ChevronRight size={16} />
        </button>
        <button type="button" className="icon-btn" title="Up 1° (Shift: 10°)" aria-label="Nudge up" onClick={(e) => move({ pitch: pitch + nudgeStep(e) })}>
          <ChevronUp size={16} />
        </button>
        <button type="button" className="icon-btn" title="Down 1° (Shift: 10°)" aria-label="Nudge down" onClick={(e) => move({ pitch: pitch - nudgeStep(e) })}>
          <ChevronDown size={16} />
        </button>
      </div>
      <button type="button" className="btn btn-small" onClick={() => edit((d, s, h) => ops.moveHotspotToView(d, s, h, session.camera.get()))}>
        <Crosshair size={14} /> Move to the middle of my view
      </button>
      {others.length > 0 && (
        <SelectField
          label="Copy to a scene"
          value=""
          options={[['', 'Choose a scene'], ...others.map((s) => [s.id, s.name] as const)]}
          onChange={(id) => id && edit((d, s, h) => copyHotspot(d, s, h, id))}
        />
      )}
    </>
  );
}

const SHOW_IN = [
  ['all', 'Browser and VR'],
  ['browser', 'Browser only'],
  ['vr', 'VR only'],
] as const;
const POPUP_SIZES = [
  ['small', 'Small'],
  ['medium', 'Medium'],
  ['large', 'Large'],
] as const;
const WEIGHTS = [
  ['regular', 'Regular'],
  ['bold', 'Bold'],
] as const;

function OptionsPane({ hotspot, edit }: PaneProps) {
  const set = (changes: Parameters<typeof ops.setOptions>[3]) => edit((d, s, h) => ops.setOptions(d, s, h, changes));
  const h = hotspot as Hotspot & Record<string, unknown>;
  const flag = (field: string, label: string) => <CheckField key={field} label={label} checked={h[field] === true} onChange={(on) => set({ [field]: on })} />;
  const kind = kindOf(hotspot);
  return (
    <>
      <SelectField label="Who sees it" value={hotspot.showIn ?? 'all'} options={SHOW_IN} onChange={(showIn) => set({ showIn })} />
      {flag('locked', 'Locked (cannot be dragged)')}
      <RangeField label="See-through" min={0.3} max={1} step={0.05} value={hotspot.opacity ?? 1} shown={`${Math.round((hotspot.opacity ?? 1) * 100)}%`} onChange={(opacity) => set({ opacity })} />
      {kind.popup && <SelectField label="Popup size" value={(h.popupSize as 'medium') ?? 'medium'} options={POPUP_SIZES} onChange={(popupSize) => set({ popupSize })} />}
      {kind.Options?.({ hotspot, set, flag })}
    </>
  );
}

function WallTextOptions({ hotspot, set }: OptionProps<TextHotspot>) {
  return (
    <>
      <div className="field-row">
        <ColorField label="Text box" value={hotspot.textBackground ?? '#000000'} onChange={(textBackground) => set({ textBackground })} />
        <SelectField label="Weight" value={hotspot.textWeight ?? 'regular'} options={WEIGHTS} onChange={(textWeight) => set({ textWeight })} />
      </div>
      <RangeField label="Text box opacity" min={0} max={1} step={0.05} value={hotspot.textBackgroundOpacity ?? 0} onChange={(textBackgroundOpacity) => set({ textBackgroundOpacity })} />
      <RangeField label="Tilt" min={-60} max={60} value={hotspot.tilt ?? 0} shown={`${hotspot.tilt ?? 0}°`} onChange={(tilt) => set({ tilt })} />
    </>
  );
}
