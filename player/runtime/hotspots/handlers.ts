// One handler per hotspot kind: how it is drawn (its form), what activating it does, what resting the
// pointer on it does and what it plays with the scene. The table is typed so that a kind without a
// handler fails the type check.

import {
  hasHotspotCallout,
  hasHotspotPolygon,
  landmarkHasContent,
  opensLinkDirectly,
  safeLinkUrl,
  type Hotspot,
  type HotspotOfType,
  type HotspotType,
  type NavigationStyle,
} from '../../../document/index.ts';

/** How a hotspot is drawn. */
export type HotspotForm = 'marker' | 'wallText' | 'landmark' | 'highlight' | 'floorRing' | 'floorArrow' | 'standingArrow' | 'wallVideo';

/** What a handler may do when a hotspot is activated or pointed at. */
export interface HotspotActions {
  showPanel(hotspot: Hotspot): void;
  openLink(url: string): void;
  followLink(hotspot: HotspotOfType<'navigation'>): void;
  showLinkPreview(hotspot: HotspotOfType<'navigation'>, anchor: HTMLElement): void;
  hideLinkPreview(): void;
  /** Whether scene-link previews are on for this tour. */
  linkPreviewsEnabled(): boolean;
  /** Opens the in-world VR panel for a hotspot. */
  showVrPanel(hotspot: Hotspot): void;
  /** Starts or stops a video playing on the wall. */
  toggleWallVideo(hotspot: Hotspot): void;
}

export interface SceneSoundSpec {
  assetId: string;
  loop: boolean;
  directional: boolean;
}

export interface HotspotHandler<T extends Hotspot> {
  form(hotspot: T): HotspotForm;
  activate(hotspot: T, act: HotspotActions): void;
  /** What selecting it in VR does: most kinds open the in-world panel instead of the page panel. */
  activateInVr(hotspot: T, act: HotspotActions): void;
  /** The pointer (not a finger) came to rest on the hotspot's page node. */
  hover(hotspot: T, node: HTMLElement, act: HotspotActions): void;
  leave(hotspot: T, act: HotspotActions): void;
  /** Whether a first tap only points at it (showing what pointing shows) and a second one activates. */
  pointsOnFirstTap(hotspot: T, act: HotspotActions): boolean;
  /** The sound it plays while its scene is open, if any. */
  sceneSound(hotspot: T): SceneSoundSpec | null;
  /** The scene it leads to, for warming that scene's picture. */
  linkedSceneId(hotspot: T): string | undefined;
  /** The 3D model it shows, for warming the browser cache. */
  modelAssetId(hotspot: T): string | undefined;
}

export type HotspotHandlerTable = { [K in HotspotType]: HotspotHandler<HotspotOfType<K>> };

/** Landmarks and highlights take precedence over a kind's own form. */
function sharedForm(hotspot: Hotspot): HotspotForm | null {
  if (hasHotspotCallout(hotspot)) return 'landmark';
  if (hasHotspotPolygon(hotspot)) return 'highlight';
  return null;
}

const NAVIGATION_FORMS: Partial<Record<NavigationStyle, HotspotForm>> = {
  pointer: 'standingArrow',
  arrow: 'floorArrow',
  move: 'floorRing',
};

/** What most kinds do: a marker that opens the information panel, also when pointed at. */
const panelKind: HotspotHandler<Hotspot> = {
  form: (hotspot) => sharedForm(hotspot) ?? 'marker',
  activate: (hotspot, act) => act.showPanel(hotspot),
  activateInVr: (hotspot, act) => act.showVrPanel(hotspot),
  hover: (hotspot, _node, act) => act.showPanel(hotspot),
  leave: () => {},
  pointsOnFirstTap: () => false,
  sceneSound: () => null,
  linkedSceneId: () => undefined,
  modelAssetId: () => undefined,
};

export const HOTSPOT_HANDLERS: HotspotHandlerTable = {
  navigation: {
    ...panelKind,
    form: (hotspot) => sharedForm(hotspot) ?? NAVIGATION_FORMS[hotspot.navigationStyle ?? 'jump'] ?? 'marker',
    activate: (hotspot, act) => {
      act.hideLinkPreview();
      act.followLink(hotspot);
    },
    activateInVr: (hotspot, act) => act.followLink(hotspot),
    hover: (hotspot, node, act) => act.showLinkPreview(hotspot, node),
    leave: (_hotspot, act) => act.hideLinkPreview(),
    pointsOnFirstTap: (hotspot, act) => act.linkPreviewsEnabled() && hotspot.previewOnHover !== false,
    linkedSceneId: (hotspot) => hotspot.targetSceneId || undefined,
  },
  info: {
    ...panelKind,
    activate: (hotspot, act) => {
      if (opensLinkDirectly(hotspot)) act.openLink(safeLinkUrl(hotspot.linkUrl)!);
      else act.showPanel(hotspot);
    },
    hover: (hotspot, _node, act) => {
      if (!opensLinkDirectly(hotspot) && !(hasHotspotCallout(hotspot) && !landmarkHasContent(hotspot))) act.showPanel(hotspot);
    },
    modelAssetId: (hotspot) => hotspot.objectAssetId,
  },
  text: { ...panelKind, form: () => 'wallText', hover: () => {} },
  image: panelKind,
  // A video on the wall starts and stops in place.
  video: {
    ...panelKind,
    form: (hotspot) => (hotspot.onWall ? 'wallVideo' : (sharedForm(hotspot) ?? 'marker')),
    activate: (hotspot, act) => (hotspot.onWall ? act.toggleWallVideo(hotspot) : act.showPanel(hotspot)),
    activateInVr: (hotspot, act) => (hotspot.onWall ? act.toggleWallVideo(hotspot) : act.showVrPanel(hotspot)),
    hover: (hotspot, _node, act) => {
      if (!hotspot.onWall) act.showPanel(hotspot);
    },
  },
  audio: {
    ...panelKind,
    sceneSound: (hotspot) =>
      hotspot.autoplay ? { assetId: hotspot.assetId, loop: Boolean(hotspot.loop), directional: Boolean(hotspot.directional) } : null,
  },
  document: panelKind,
  object: { ...panelKind, modelAssetId: (hotspot) => hotspot.assetId },
};

/** The handler of a hotspot's kind; a kind this player does not know is treated like an info point. */
export function handlerFor(hotspot: Hotspot): HotspotHandler<Hotspot> {
  const table = HOTSPOT_HANDLERS as unknown as Record<string, HotspotHandler<Hotspot> | undefined>;
  return table[hotspot.type] ?? panelKind;
}

/** The scenes a scene's hotspots lead to, each once, in hotspot order. */
export function linkedSceneIds(hotspots: readonly Hotspot[]): string[] {
  const ids = hotspots.map((hotspot) => handlerFor(hotspot).linkedSceneId(hotspot)).filter((id): id is string => Boolean(id));
  return [...new Set(ids)];
}

/** The 3D model assets a scene's hotspots show. */
export function modelAssetIds(hotspots: readonly Hotspot[]): string[] {
  return hotspots.map((hotspot) => handlerFor(hotspot).modelAssetId(hotspot)).filter((id): id is string => Boolean(id));
}
