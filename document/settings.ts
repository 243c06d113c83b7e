// Tour-wide settings: default records, merging stored records with their defaults, the welcome styles,
// the contact bar's link rules and the guided-tour write rules.

import { safeWebUrl } from './links.ts';
import type {
  AiBotSettings,
  ContactSettings,
  GuidedTour,
  GuidedTourStop,
  SiteMap,
  TourDocument,
  TourTheme,
  TrainingSettings,
  ViewerButtons,
  ViewerSettings,
  VrHudSettings,
  WelcomePage,
} from './types.ts';
import { VIEWER_BUTTON_KEYS } from './types.ts';
import { isRecord, recordOf } from './util.ts';

// ---------------------------------------------------------------------------------------------------
// Default records (each call returns a fresh record)

export const DEFAULT_ACCENT_COLOR = '#f59e0b';

export function defaultTourTheme(): TourTheme {
  return { primaryColor: '#18181b', secondaryColor: '#334155', accentColor: DEFAULT_ACCENT_COLOR, hotspotStyle: 'circle' };
}

export function defaultWelcomePage(): WelcomePage {
  return {
    enabled: false,
    themeId: 'minimal',
    title: '',
    subtitle: '',
    buttonLabel: 'Enter Tour',
    layout: 'center',
    blur: 0,
    rotateBackground: true,
    guidedTourButton: true,
    logoSize: 'medium',
  };
}

export function defaultSiteMap(): SiteMap {
  return { mode: 'auto', themeId: 'blueprint' };
}

export function defaultTraining(): TrainingSettings {
  return { enabled: false, tourButtonLabel: 'Explore Tour', trainingButtonLabel: 'Start Training' };
}

export const DEFAULT_AI_SYSTEM_PROMPT =
  'You are a friendly, concise voice assistant for a virtual facility tour. Answer in short, natural spoken sentences, not lists or long paragraphs.';
export const DEFAULT_AI_MODEL = 'models/gemini-2.5-flash-native-audio-preview-12-2025';
export const DEFAULT_AI_VOICE = 'Puck';

export function defaultAiBot(): AiBotSettings {
  return { enabled: false, apiKey: '', systemPrompt: DEFAULT_AI_SYSTEM_PROMPT, model: DEFAULT_AI_MODEL, voiceName: DEFAULT_AI_VOICE };
}

export function defaultVrHud(): VrHudSettings {
  return { side: 'right', height: 'center' };
}

export function defaultViewerButtons(): ViewerButtons {
  return { vr: true, restart: true, map: true, theme: true, fullscreen: true, motion: true, snapshot: true, help: true };
}

export function defaultContact(): ContactSettings {
  return { enabled: false, side: 'right', home: true };
}

export function defaultViewer(): ViewerSettings {
  return {
    sceneMenu: true,
    autoRotate: false,
    showHint: true,
    shareButton: true,
    showTitle: true,
    logoPosition: 'header',
    buttons: defaultViewerButtons(),
    fontStyle: 'modern',
    defaultTheme: 'dark',
    floorplanMinimap: true,
    hotspotEntrance: 'pop',
    hotspotPreview: true,
    mapLayout: 'dialog',
    sceneNavButtons: false,
    exploreProgress: false,
    sceneTitle: 'header',
    contact: defaultContact(),
  };
}

export const DEFAULT_STOP_SECONDS = 8;

export function defaultGuidedTour(): GuidedTour {
  return { enabled: false, stops: [], autoStart: false, loop: false, idleRestartSeconds: 0 };
}

/** Labels of the top-bar buttons, in order. */
export const VIEWER_BUTTON_LABELS: Readonly<Record<keyof ViewerButtons, string>> = {
  vr: 'Enter VR',
  restart: 'Start over',
  map: 'Tour map',
  theme: 'Light/dark switch',
  fullscreen: 'Fullscreen',
  motion: 'Phone motion',
  snapshot: 'Snapshot',
  help: 'Help',
};

/** CSS font stacks of the tour fonts. */
export const FONT_STACKS: Readonly<Record<ViewerSettings['fontStyle'], string>> = {
  modern: "Inter, 'Segoe UI', Arial, sans-serif",
  classic: "Georgia, 'Times New Roman', serif",
  rounded: "ui-rounded, 'Segoe UI Rounded', 'Arial Rounded MT Bold', 'Trebuchet MS', sans-serif",
};

// ---------------------------------------------------------------------------------------------------
// Merging stored records with defaults

/** A copy without the keys whose value is null: a stored null reads as an absent field. */
function withoutNulls(record: Record<string, unknown>): Record<string, unknown> {
  const copy: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(record)) if (value !== null) copy[key] = value;
  return copy;
}

/**
 * The stored viewer with every missing default key added; `buttons` is merged key by key, so a stored
 * `buttons` record with only some keys keeps the others true. Anything that is not a record counts as
 * nothing stored.
 */
export function mergeViewerDefaults(stored?: unknown): ViewerSettings {
  const defaults = defaultViewer();
  if (!isRecord(stored)) return defaults;
  const buttons = { ...defaults.buttons, ...withoutNulls(isRecord(stored.buttons) ? stored.buttons : {}) } as ViewerButtons;
  const merged = { ...defaults, ...withoutNulls(stored), buttons } as ViewerSettings;
  if (!isRecord(merged.contact)) merged.contact = defaultContact();
  return merged;
}

/** The stored guided tour over the defaults, with `stops` = the stored stops or an empty list. */
export function mergeGuidedTourDefaults(stored?: unknown): GuidedTour {
  const defaults = defaultGuidedTour();
  if (!isRecord(stored)) return defaults;
  const stops = Array.isArray(stored.stops) ? (stored.stops.filter(isRecord) as unknown as GuidedTourStop[]) : [];
  return { ...defaults, ...withoutNulls(stored), stops } as GuidedTour;
}

/** Every viewer button key, in order. */
export { VIEWER_BUTTON_KEYS };

// ---------------------------------------------------------------------------------------------------
// Welcome styles

export type WelcomeTone = 'light' | 'dark';

export interface WelcomeStyle {
  label: string;
  overlay: number;
  tone: WelcomeTone;
  description: string;
}

export const WELCOME_STYLE_DEFAULTS: Readonly<Record<string, WelcomeStyle>> = Object.freeze({
  minimal: { label: 'Minimal', overlay: 62, tone: 'light', description: 'Light scrim over your opening scene, quiet and professional' },
  cinematic: { label: 'Cinematic', overlay: 72, tone: 'dark', description: 'Dramatic dark scrim over your opening scene, bold display type' },
  branded: { label: 'Branded', overlay: 58, tone: 'dark', description: 'Your brand colors washed over your opening scene' },
  'photo-backdrop': { label: 'Photo Backdrop', overlay: 52, tone: 'dark', description: 'Replace the opening scene with your own full-bleed image' },
  planet: { label: 'Little planet', overlay: 45, tone: 'dark', description: 'Your opening scene as a spinning planet that unrolls into the tour' },
  showcase: { label: 'Showcase', overlay: 40, tone: 'dark', description: 'A close-up planet with soft edges, a two-colour title and a glowing play button' },
} satisfies Record<string, WelcomeStyle>);

/** The welcome style of a theme id; those of `minimal` for an unknown id. */
export function welcomeStyleDefaults(themeId: unknown): WelcomeStyle {
  if (typeof themeId === 'string' && Object.prototype.hasOwnProperty.call(WELCOME_STYLE_DEFAULTS, themeId)) {
    return WELCOME_STYLE_DEFAULTS[themeId];
  }
  return WELCOME_STYLE_DEFAULTS.minimal;
}

/** The known welcome style id of a theme id (`minimal` for an unknown one). */
export function welcomeThemeId(themeId: unknown): string {
  return typeof themeId === 'string' && Object.prototype.hasOwnProperty.call(WELCOME_STYLE_DEFAULTS, themeId) ? themeId : 'minimal';
}

/**
 * The logo asset id the welcome page shows: its own `logoAssetId` when set (`none` means no logo),
 * else the tour's logo.
 */
export function welcomeLogoAssetId(document: Pick<TourDocument, 'theme' | 'welcomePage'>): string | undefined {
  const own = isRecord(document.welcomePage) ? document.welcomePage.logoAssetId : undefined;
  if (typeof own === 'string' && own.trim() !== '') return own === 'none' ? undefined : own;
  const tour = isRecord(document.theme) ? document.theme.logoAssetId : undefined;
  return typeof tour === 'string' && tour !== '' ? tour : undefined;
}

/** The welcome page's background darkness in percent: its own `overlay`, else its style's. */
export function welcomeOverlay(page: Partial<WelcomePage> | undefined): number {
  const own = page?.overlay;
  return typeof own === 'number' && Number.isFinite(own) ? own : welcomeStyleDefaults(page?.themeId).overlay;
}

/** The welcome heading: its own `title`, else the tour's name, else "Welcome". */
export function welcomeTitle(document: Partial<Pick<TourDocument, 'name' | 'welcomePage'>>): string {
  const page = recordOf(document.welcomePage);
  if (typeof page.title === 'string' && page.title.trim() !== '') return page.title;
  return typeof document.name === 'string' && document.name.trim() !== '' ? document.name : 'Welcome';
}

/** The Enter button's text: its own `buttonLabel`, else "Enter Tour". */
export function welcomeButtonLabel(page: Partial<WelcomePage> | undefined): string {
  const label = page?.buttonLabel;
  return typeof label === 'string' && label.trim() !== '' ? label : 'Enter Tour';
}

/** Whether the welcome page offers "Watch the guided tour": only with an enabled tour that has stops. */
export function welcomeOffersGuidedTour(document: Pick<TourDocument, 'welcomePage' | 'guidedTour'>): boolean {
  const page = isRecord(document.welcomePage) ? document.welcomePage : undefined;
  if (page && page.guidedTourButton === false) return false;
  const tour = mergeGuidedTourDefaults(document.guidedTour);
  return tour.enabled === true && tour.stops.length > 0;
}

// ---------------------------------------------------------------------------------------------------
// Contact bar

export type ContactLinkKind = 'phone' | 'whatsapp' | 'email' | 'location' | 'website';
export const CONTACT_LINK_KINDS: readonly ContactLinkKind[] = ['phone', 'whatsapp', 'email', 'location', 'website'];

export const WHATSAPP_CHAT_BASE = 'https://wa.me/';
export const MAPS_SEARCH_BASE = 'https://www.google.com/maps/search/';

/** Button label, the editor's message for a filled field that yields no link, and its hint under a valid one. */
export const CONTACT_FIELD_TEXTS: Readonly<Record<ContactLinkKind, { label: string; invalid: string; hint: string }>> = {
  phone: { label: 'Call', invalid: 'Enter a phone number.', hint: "Opens the phone's dialler." },
  whatsapp: { label: 'WhatsApp', invalid: 'Use the full number with the country code.', hint: 'Opens a WhatsApp chat with you.' },
  email: { label: 'Email', invalid: "That doesn't look like an email address.", hint: 'Opens a new email to you.' },
  location: { label: 'Location', invalid: 'Enter an address or a maps link.', hint: 'Shows the way on Google Maps.' },
  website: { label: 'Website', invalid: 'Enter a web address, like example.com.', hint: 'Opens your website in a new tab.' },
};

const EMAIL_SHAPE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const GOOGLE_MAPS_LINK = /^(?:www\.)?(?:google\.[a-z]{2,3}(?:\.[a-z]{2})?\/maps(?:[/?#]|$)|maps\.google\.[a-z]{2,3}(?:\.[a-z]{2})?(?:[/?#]|$)|maps\.app\.goo\.gl\/|goo\.gl\/maps\/)/i;

/** The address a contact field links to, or undefined when the text yields no link. */
export function contactLinkFor(kind: ContactLinkKind | string, text: unknown, whatsappMessage?: unknown): string | undefined {
  if (typeof text !== 'string') return undefined;
  const value = text.trim();
  if (!value) return undefined;
  const digits = value.replace(/\D/g, '');
  switch (kind) {
    case 'phone':
      return digits.length >= 3 ? `tel:${value.startsWith('+') ? '+' : ''}${digits}` : undefined;
    case 'whatsapp': {
      if (digits.length < 6) return undefined;
      const message = typeof whatsappMessage === 'string' ? whatsappMessage.trim() : '';
      return `${WHATSAPP_CHAT_BASE}${digits}${message ? `?text=${encodeURIComponent(message)}` : ''}`;
    }
    case 'email':
      return EMAIL_SHAPE.test(value) ? `mailto:${value}` : undefined;
    case 'location':
      if (/^https?:\/\//i.test(value) || GOOGLE_MAPS_LINK.test(value)) return safeWebUrl(value);
      return `${MAPS_SEARCH_BASE}?api=1&query=${encodeURIComponent(value)}`;
    case 'website':
      return safeWebUrl(value);
    default:
      return undefined;
  }
}

export type ContactBarEntryKind = 'home' | ContactLinkKind | 'gallery' | 'brochure';

export interface ContactBarEntry {
  kind: ContactBarEntryKind;
  label: string;
  /** The address, for link entries. */
  href?: string;
  /** For `gallery`: the ids of the existing pictures, in order. For `brochure`: the document's id. */
  assetIds?: string[];
}

/**
 * The contact bar's buttons, in order: Home (when `home` is on and the tour has a start scene), one
 * link per field that yields one, "Gallery" when a gallery id names an existing picture, "Brochure"
 * when the brochure names an existing document.
 */
export function contactBarEntries(contact: unknown, document: Pick<TourDocument, 'scenes' | 'assets' | 'settings'>): ContactBarEntry[] {
  const c: Partial<ContactSettings> = isRecord(contact) ? (contact as Partial<ContactSettings>) : defaultContact();
  const scenes = Array.isArray(document.scenes) ? document.scenes : [];
  const assets = Array.isArray(document.assets) ? document.assets.filter(isRecord) : [];
  const entries: ContactBarEntry[] = [];
  if (c.home !== false && scenes.length > 0) entries.push({ kind: 'home', label: 'Home' });
  for (const kind of CONTACT_LINK_KINDS) {
    const href = contactLinkFor(kind, c[kind], c.whatsappMessage);
    if (href) entries.push({ kind, label: CONTACT_FIELD_TEXTS[kind].label, href });
  }
  const gallery = (Array.isArray(c.galleryAssetIds) ? c.galleryAssetIds : []).filter((id) =>
    assets.some((a) => a.id === id && (a.kind === 'image' || a.kind === 'panorama')),
  );
  if (gallery.length > 0) entries.push({ kind: 'gallery', label: 'Gallery', assetIds: gallery });
  const brochure = assets.find((a) => a.id === c.brochureAssetId && a.kind === 'document');
  if (brochure) entries.push({ kind: 'brochure', label: 'Brochure', assetIds: [brochure.id] });
  return entries;
}

// ---------------------------------------------------------------------------------------------------
// Guided tour write rules

export const MIN_STOP_SECONDS = 3;
export const MAX_STOP_SECONDS = 60;

export function clampStopSeconds(value: unknown): number {
  const n = typeof value === 'number' && Number.isFinite(value) ? Math.round(value) : DEFAULT_STOP_SECONDS;
  return Math.min(MAX_STOP_SECONDS, Math.max(MIN_STOP_SECONDS, n));
}

export type GuidedTourOptionChanges = Partial<Pick<GuidedTour, 'enabled' | 'autoStart' | 'loop' | 'idleRestartSeconds'>>;

/** Merges option changes into the guided tour; `idleRestartSeconds` is stored as max(0, round(value)). */
export function setGuidedTourOptions(tour: GuidedTour | undefined, changes: GuidedTourOptionChanges): GuidedTour {
  const next: GuidedTour = { ...mergeGuidedTourDefaults(tour), ...changes };
  if ('idleRestartSeconds' in changes) {
    const n = Number(changes.idleRestartSeconds);
    next.idleRestartSeconds = Number.isFinite(n) ? Math.max(0, Math.round(n)) : 0;
  }
  return next;
}

export type GuidedStopChanges = Partial<Omit<GuidedTourStop, 'id'>>;

/**
 * Merges changes into the stop with the given id. When the scene changes and no new view is given,
 * the stop loses its `view` (it then uses the scene's starting view). `durationSeconds` is rounded and
 * clamped to 3…60. A change to nothing (null/undefined) of an optional field removes it.
 */
export function updateGuidedStop(tour: GuidedTour | undefined, stopId: string, changes: GuidedStopChanges): GuidedTour {
  const base = mergeGuidedTourDefaults(tour);
  return {
    ...base,
    stops: base.stops.map((stop) => {
      if (stop.id !== stopId) return stop;
      const next: GuidedTourStop = { ...stop, ...changes, id: stop.id };
      const sceneChanged = 'sceneId' in changes && changes.sceneId !== stop.sceneId;
      if (sceneChanged && !changes.view) delete next.view;
      if ('durationSeconds' in changes || typeof next.durationSeconds !== 'number') {
        next.durationSeconds = clampStopSeconds(next.durationSeconds);
      }
      for (const key of ['view', 'caption', 'narrationAssetId'] as const) {
        if (next[key] === undefined || next[key] === null) delete next[key];
      }
      return next;
    }),
  };
}

/** A new stop for a scene, with the default duration. */
export function createGuidedStop(id: string, sceneId: string, caption?: string): GuidedTourStop {
  const stop: GuidedTourStop = { id, sceneId, durationSeconds: DEFAULT_STOP_SECONDS };
  if (caption) stop.caption = caption;
  return stop;
}

/** "45s", "2min", "2min 5s": the editor's total-time text for the stops. */
export function formatTourDuration(totalSeconds: number): string {
  const s = Math.max(0, Math.round(totalSeconds));
  if (s < 60) return `${s}s`;
  const minutes = Math.floor(s / 60);
  const rest = s % 60;
  return rest ? `${minutes}min ${rest}s` : `${minutes}min`;
}

/** Normalises the contact record for storage: empty texts are removed rather than stored. */
export function cleanContact(contact: ContactSettings): ContactSettings {
  const next = { ...contact } as Record<string, unknown>;
  for (const [key, value] of Object.entries(next)) {
    if (value === null || value === undefined || (typeof value === 'string' && value.trim() === '')) delete next[key];
  }
  return next as unknown as ContactSettings;
}
