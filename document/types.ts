// Records of the tour document (project.json).
//
// Every record is a plain JSON object. Optional fields are absent when unset (never null). Fields this
// code does not know survive a load–edit–save cycle because every write rule copies the record with a
// spread and changes only the fields it names; the types below describe the known fields only.

/** ISO 8601 UTC timestamp with milliseconds, e.g. "2026-07-16T00:00:00.000Z". */
export type IsoTimestamp = string;

/** A colour written `#rrggbb`. */
export type HexColor = string;

// ---------------------------------------------------------------------------------------------------
// Directions

/** A direction on the panorama in degrees: yaw grows to the right (−180…180), pitch up (−90…90). */
export interface ViewDirection {
  yaw: number;
  pitch: number;
}

/** A view: direction plus vertical field of view in degrees. */
export interface ViewState extends ViewDirection {
  fov: number;
}

// ---------------------------------------------------------------------------------------------------
// Areas, assets, scenes

export interface TourArea {
  id: string;
  name: string;
  description?: string;
}

export const ASSET_KINDS = ['panorama', 'image', 'video', 'audio', 'document', 'object', 'floorplan'] as const;
export type AssetKind = (typeof ASSET_KINDS)[number];

export interface TourAsset {
  id: string;
  name: string;
  kind: AssetKind;
  /** Relative to the project folder, forward slashes, normally `assets/<stored file name>`. */
  relativePath: string;
  mimeType?: string;
  sizeBytes?: number;
  /** In memory only: the bytes as a base64 `data:` URL. Never written by the desktop save. */
  dataUrl?: string;
  /** In memory only: a URL the editor's web view can load the file from. */
  objectUrl?: string;
  /** In memory only: absolute path on disk. */
  filePath?: string;
}

/** The asset fields that live only in memory and never reach a saved file. */
export const MEMORY_ONLY_ASSET_FIELDS = ['dataUrl', 'objectUrl', 'filePath'] as const;

export interface TourScene {
  id: string;
  name: string;
  areaId?: string;
  panoramaAssetId: string;
  thumbnailAssetId?: string;
  initialView?: ViewState;
  hotspots: Hotspot[];
  description?: string;
  category?: string;
  tags?: string[];
  quiz?: SceneQuiz;
}

// ---------------------------------------------------------------------------------------------------
// Floor plans

export type FloorplanKind = 'site' | 'floor';
export type FloorplanPinStyle = 'dot' | 'number' | 'thumbnail';

export interface FloorplanMarker {
  id: string;
  label: string;
  sceneId: string;
  /** Fractions 0–1 of the picture's width and height from its top-left corner. */
  x: number;
  y: number;
  heading?: number;
  /** At most 4 characters, shown instead of the automatic number. */
  number?: string;
}

export interface TourFloorplan {
  id: string;
  name: string;
  assetId: string;
  markers: FloorplanMarker[];
  kind?: FloorplanKind;
  pinStyle?: FloorplanPinStyle;
  pinColor?: HexColor;
  north?: number;
}

// ---------------------------------------------------------------------------------------------------
// Hotspots

export const HOTSPOT_TYPES = ['navigation', 'info', 'text', 'image', 'video', 'audio', 'document', 'object'] as const;
export type HotspotType = (typeof HOTSPOT_TYPES)[number];

export const MEDIA_HOTSPOT_TYPES = ['image', 'video', 'audio', 'document', 'object'] as const;
export type MediaHotspotType = (typeof MEDIA_HOTSPOT_TYPES)[number];

export type PulseStyle = 'glow' | 'ripple';
export type MarkerShape = 'circle' | 'diamond' | 'square' | 'ring';
export type LabelMode = 'hidden' | 'hover' | 'always' | 'tag';
export type ShowIn = 'all' | 'browser' | 'vr';
export type PolygonHighlight = 'always' | 'hover';
export type PopupSize = 'small' | 'medium' | 'large';

export const LABEL_MODES: readonly LabelMode[] = ['hidden', 'hover', 'always', 'tag'];

/** Card on a pole: makes a hotspot a landmark. */
export interface HotspotCallout {
  /** At most 80 characters. */
  subtitle?: string;
  /** Whole number 30…220, default 90. */
  poleHeight?: number;
  cardColor?: HexColor;
}

/** The eight fields a hotspot style (preset) carries. */
export interface HotspotAppearance {
  iconSize?: number;
  iconColor?: HexColor;
  iconName?: string;
  iconAssetId?: string;
  pulse?: boolean;
  pulseStyle?: PulseStyle;
  labelMode?: LabelMode;
  markerShape?: MarkerShape;
}

export const APPEARANCE_FIELDS = [
  'iconSize',
  'iconColor',
  'iconName',
  'iconAssetId',
  'pulse',
  'pulseStyle',
  'labelMode',
  'markerShape',
] as const satisfies readonly (keyof HotspotAppearance)[];

export interface HotspotBase extends HotspotAppearance {
  id: string;
  type: HotspotType;
  label: string;
  position: ViewDirection;
  opacity?: number;
  showIn?: ShowIn;
  locked?: boolean;
  callout?: HotspotCallout;
  polygon?: ViewDirection[];
  polygonHighlight?: PolygonHighlight;
}

export type NavigationStyle = 'jump' | 'move' | 'arrow' | 'pointer';
export type TransitionEffect = 'none' | 'fade' | 'crossfade' | 'zoom';

export interface NavigationHotspot extends HotspotBase {
  type: 'navigation';
  targetSceneId: string;
  navigationStyle?: NavigationStyle;
  arrowDirection?: number;
  transitionEffect?: TransitionEffect;
  transitionSpeedMs?: number;
  previewOnHover?: boolean;
  targetView?: ViewState;
}

export interface InfoHotspot extends HotspotBase {
  type: 'info';
  title?: string;
  description?: string;
  imageAssetId?: string;
  objectAssetId?: string;
  linkUrl?: string;
  linkLabel?: string;
  linkOpensDirectly?: boolean;
  popupSize?: PopupSize;
}

export type TextAlign = 'left' | 'center' | 'right';
export type TextWeight = 'regular' | 'bold';

export interface TextHotspot extends HotspotBase {
  type: 'text';
  text: string;
  subtitle?: string;
  textSize?: number;
  textColor?: HexColor;
  textAlign?: TextAlign;
  textWeight?: TextWeight;
  textBackground?: HexColor;
  textBackgroundOpacity?: number;
  tilt?: number;
}

export interface GalleryEntry {
  assetId: string;
  /** At most 160 characters. */
  caption?: string;
}

interface MediaHotspotBase extends HotspotBase {
  type: MediaHotspotType;
  assetId: string;
  title?: string;
  description?: string;
  popupSize?: PopupSize;
}

export interface ImageHotspot extends MediaHotspotBase {
  type: 'image';
  caption?: string;
  gallery?: GalleryEntry[];
}

export interface VideoHotspot extends MediaHotspotBase {
  type: 'video';
  onWall?: boolean;
  autoplay?: boolean;
  loop?: boolean;
  muted?: boolean;
}

export interface AudioHotspot extends MediaHotspotBase {
  type: 'audio';
  autoplay?: boolean;
  loop?: boolean;
  directional?: boolean;
}

export interface DocumentHotspot extends MediaHotspotBase {
  type: 'document';
  startPage?: number;
}

export interface ObjectHotspot extends MediaHotspotBase {
  type: 'object';
  autoRotate?: boolean;
}

export type MediaHotspot = ImageHotspot | VideoHotspot | AudioHotspot | DocumentHotspot | ObjectHotspot;

export type Hotspot = NavigationHotspot | InfoHotspot | TextHotspot | MediaHotspot;

/** The hotspot record of a given type. */
export type HotspotOfType<T extends HotspotType> = Extract<Hotspot, { type: T }>;

export interface HotspotPreset {
  id: string;
  name: string;
  appearance: HotspotAppearance;
}

// ---------------------------------------------------------------------------------------------------
// Tour-wide settings

export interface TourTheme {
  primaryColor: HexColor;
  secondaryColor: HexColor;
  accentColor: HexColor;
  hotspotStyle: string;
  logoAssetId?: string;
}

export const WELCOME_THEME_IDS = ['minimal', 'cinematic', 'branded', 'photo-backdrop', 'planet', 'showcase'] as const;
export type WelcomeThemeId = (typeof WELCOME_THEME_IDS)[number];
export type WelcomeLayout = 'center' | 'left' | 'card';
export type LogoSize = 'small' | 'medium' | 'large';

export interface WelcomePage {
  enabled: boolean;
  /** One of the welcome styles; an unknown id is read as `minimal`. */
  themeId: string;
  title: string;
  subtitle: string;
  buttonLabel: string;
  layout: WelcomeLayout;
  blur: number;
  /** Absent means the style's default overlay. */
  overlay?: number;
  rotateBackground: boolean;
  guidedTourButton: boolean;
  eyebrow?: string;
  highlight?: string;
  /** Absent or empty: the tour logo; `none`: no logo; else an asset id. */
  logoAssetId?: string;
  logoSize: LogoSize;
  backgroundAssetId?: string;
}

export type SiteMapMode = 'auto' | 'custom';
export type SiteMapThemeId = 'blueprint' | 'paper' | 'dark' | 'sunset';

export interface SiteMap {
  mode: SiteMapMode;
  themeId: SiteMapThemeId;
}

export interface TrainingSettings {
  enabled: boolean;
  tourButtonLabel: string;
  trainingButtonLabel: string;
}

export type QuizQuestionType = 'multiple-choice' | 'read-confirm' | 'find-correct' | 'sequence';

export interface QuizOption {
  text: string;
  isCorrect: boolean;
}

export interface QuizQuestion {
  type: QuizQuestionType;
  prompt: string;
  points?: number;
  feedbackCorrect?: string;
  feedbackIncorrect?: string;
  options?: QuizOption[];
  hotspotId?: string;
  correctHotspotIds?: string[];
  decoyHotspotIds?: string[];
  sequenceHotspotIds?: string[];
}

export interface SceneQuiz {
  enabled: boolean;
  passThreshold?: number;
  questions: QuizQuestion[];
}

export interface AiBotSettings {
  enabled: boolean;
  /** Kept in the credential store; the document carries it empty. */
  apiKey: string;
  systemPrompt: string;
  model: string;
  voiceName: string;
}

export type VrHudSide = 'right' | 'left';
export type VrHudHeight = 'upper' | 'center' | 'lower';

export interface VrHudSettings {
  side: VrHudSide;
  height: VrHudHeight;
}

export const VIEWER_BUTTON_KEYS = ['vr', 'restart', 'map', 'theme', 'fullscreen', 'motion', 'snapshot', 'help'] as const;
export type ViewerButtonKey = (typeof VIEWER_BUTTON_KEYS)[number];
export type ViewerButtons = Record<ViewerButtonKey, boolean>;

export type ContactSide = 'left' | 'right';

export interface ContactSettings {
  enabled: boolean;
  side: ContactSide;
  home: boolean;
  phone?: string;
  whatsapp?: string;
  whatsappMessage?: string;
  email?: string;
  location?: string;
  website?: string;
  galleryAssetIds?: string[];
  brochureAssetId?: string;
}

export type LogoPosition = 'header' | 'bottom-right';
export type FontStyle = 'modern' | 'classic' | 'rounded';
export type ColorScheme = 'dark' | 'light';
export type HotspotEntrance = 'pop' | 'fade' | 'off';
export type MapLayout = 'side' | 'dialog' | 'corner';
export type SceneTitlePlacement = 'header' | 'bottom';

export interface ViewerSettings {
  sceneMenu: boolean;
  autoRotate: boolean;
  showHint: boolean;
  shareButton: boolean;
  showTitle: boolean;
  logoPosition: LogoPosition;
  buttons: ViewerButtons;
  fontStyle: FontStyle;
  defaultTheme: ColorScheme;
  floorplanMinimap: boolean;
  hotspotEntrance: HotspotEntrance;
  hotspotPreview: boolean;
  mapLayout: MapLayout;
  sceneNavButtons: boolean;
  exploreProgress: boolean;
  exploreDoneLabel?: string;
  exploreDoneUrl?: string;
  sceneTitle: SceneTitlePlacement;
  backgroundAudioAssetId?: string;
  contact: ContactSettings;
}

export interface GuidedTourStop {
  id: string;
  sceneId: string;
  view?: ViewState;
  caption?: string;
  /** Whole number 3…60, default 8. */
  durationSeconds: number;
  narrationAssetId?: string;
}

export interface GuidedTour {
  enabled: boolean;
  stops: GuidedTourStop[];
  autoStart: boolean;
  loop: boolean;
  idleRestartSeconds: number;
}

export interface TourSettings {
  startSceneId?: string;
}

/** Record of the tour's hosted publication; never copied into exported documents. */
export interface PublishRecord {
  server?: string;
  tourId?: string;
  slug?: string;
  url?: string;
  /** Kept in the credential store; never written into a saved document. */
  ownerKey?: string;
  publishedAt?: string;
  publishedFrom?: string;
  offlineSince?: string;
}

// ---------------------------------------------------------------------------------------------------
// The document

export interface TourDocument {
  schemaVersion: 1;
  id: string;
  name: string;
  createdAt: IsoTimestamp;
  updatedAt: IsoTimestamp;
  areas: TourArea[];
  scenes: TourScene[];
  assets: TourAsset[];
  floorplans: TourFloorplan[];
  theme: TourTheme;
  welcomePage: WelcomePage;
  siteMap: SiteMap;
  training: TrainingSettings;
  aiBot: AiBotSettings;
  vrHud: VrHudSettings;
  viewer: ViewerSettings;
  /** May be absent in stored documents (readers use the defaults); repair writes it in. */
  guidedTour?: GuidedTour;
  settings: TourSettings;
  hotspotPresets?: HotspotPreset[];
  publish?: PublishRecord;
}
