// Edits of the tour-wide settings records. Each sets fields of one record and keeps the others; an
// empty choice in an optional field (a logo, a background, music, a brochure, a contact text) removes
// the field instead of storing an empty text.

import type {
  AiBotSettings,
  ContactSettings,
  SiteMap,
  TourDocument,
  TourTheme,
  TrainingSettings,
  ViewerSettings,
  VrHudSettings,
  WelcomePage,
} from '../model.ts';
import { cleanContact, mergeViewerDefaults } from '../model.ts';
import { edit } from './result.ts';
import type { EditResult } from './result.ts';

/** A change of some fields; null (or an empty text in an optional field) removes the field. */
export type FieldChanges<T> = { [K in keyof T]?: T[K] | null };

const isEmpty = (value: unknown) => value === null || value === undefined || (typeof value === 'string' && value.trim() === '');

/** The record with the changes merged; optional fields given empty are removed. */
export function mergeFields<T extends object>(record: T, changes: FieldChanges<T>, optional: readonly (keyof T)[]): T {
  const next = { ...record } as Record<string, unknown>;
  for (const [key, value] of Object.entries(changes)) {
    if (value === null || value === undefined || (optional.includes(key as keyof T) && isEmpty(value))) delete next[key];
    else next[key] = value;
  }
  return next as T;
}

const THEME_OPTIONAL: readonly (keyof TourTheme)[] = ['logoAssetId'];
const WELCOME_OPTIONAL: readonly (keyof WelcomePage)[] = ['overlay', 'eyebrow', 'highlight', 'logoAssetId', 'backgroundAssetId'];
const VIEWER_OPTIONAL: readonly (keyof ViewerSettings)[] = ['exploreDoneLabel', 'exploreDoneUrl', 'backgroundAudioAssetId'];

export function setThemeFields(document: TourDocument, changes: FieldChanges<TourTheme>): EditResult {
  return edit({ ...document, theme: mergeFields(document.theme, changes, THEME_OPTIONAL) }, 'Updated project theme');
}

export function setWelcomeFields(document: TourDocument, changes: FieldChanges<WelcomePage>): EditResult {
  const page = mergeFields(document.welcomePage, changes, WELCOME_OPTIONAL);
  if (typeof page.blur === 'number') page.blur = clampWhole(page.blur, 0, 12);
  if (typeof page.overlay === 'number') page.overlay = Math.min(90, Math.max(0, Math.round(page.overlay / 5) * 5));
  return edit({ ...document, welcomePage: page }, 'Updated welcome page');
}

export function setSiteMapFields(document: TourDocument, changes: FieldChanges<SiteMap>): EditResult {
  return edit({ ...document, siteMap: mergeFields(document.siteMap, changes, []) }, 'Updated site map');
}

export function setTrainingFields(document: TourDocument, changes: FieldChanges<TrainingSettings>): EditResult {
  return edit({ ...document, training: mergeFields(document.training, changes, []) }, 'Updated training settings');
}

/** The assistant's settings; its access key never enters the document (it goes to the credential store). */
export function setAiBotFields(document: TourDocument, changes: FieldChanges<Omit<AiBotSettings, 'apiKey'>>): EditResult {
  const { apiKey: _dropped, ...rest } = changes as FieldChanges<AiBotSettings>;
  return edit({ ...document, aiBot: { ...mergeFields(document.aiBot, rest, []), apiKey: '' } }, 'Updated AI voice assistant settings');
}

/** Visitor-experience fields; `buttons` and `contact` are replaced as whole records (the contact without empty texts). */
export function setViewerFields(document: TourDocument, changes: FieldChanges<ViewerSettings>): EditResult {
  const viewer = mergeFields(mergeViewerDefaults(document.viewer), changes, VIEWER_OPTIONAL);
  if (changes.contact) viewer.contact = cleanContact(changes.contact);
  return edit({ ...document, viewer }, 'Updated visitor experience');
}

/** A new contact record with one field changed; the caller stores it whole through `setViewerFields`. */
export function withContactField<K extends keyof ContactSettings>(contact: ContactSettings, key: K, value: ContactSettings[K]): ContactSettings {
  return cleanContact({ ...contact, [key]: value });
}

export function setVrHudFields(document: TourDocument, changes: FieldChanges<VrHudSettings>): EditResult {
  return edit({ ...document, vrHud: mergeFields(document.vrHud, changes, []) }, 'Updated VR menu position');
}

function clampWhole(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, Math.round(value)));
}
