// What the publication panel shows, derived from the record, the controller's state and the document:
// its state with title and line, the notices, the link field, the main button and the share area.

import type { PublishRecord, TourDocument } from '../model.ts';
import type { PublishState } from './controller.ts';
import { publishProgressLabel } from './progress.ts';
import type { ProgressBanner } from './progress.ts';
import { changedSincePublishing, displayLink, panelState } from './record.ts';
import type { PanelState } from './record.ts';
import { publishSlug, slugProblem } from './slug.ts';
import type { TourInformation } from './upload.ts';

export const LINK_INPUT_MAX_LENGTH = 60;
export const LINK_CODE_EXAMPLE = 'k7m2q';
export const CONSENT_TEXT = 'These photos and files are mine, or I have permission to publish them online.';
export const CHANGES_NOTE = "You've made changes since publishing. Update to show them (same link).";

const TITLES: Record<PanelState, string> = {
  new: 'Get a link to your tour',
  unfinished: 'Almost there: finish publishing',
  live: 'Your tour is online',
  offline: 'Your tour is offline',
  warning: 'Your tour needs attention',
};

export interface ConnectionNotice {
  lead: string;
  text: string;
  button: 'Try now' | 'Try again';
}

export interface MainButton {
  label: 'Publish tour' | 'Finish publishing' | 'Publish again' | 'Update tour';
  primary: boolean;
  enabled: boolean;
}

export interface LinkField {
  /** The service's address as shown, followed by "/". */
  prefix: string;
  /** Why the name can't be used, else null. */
  problem: string | null;
  hint: string;
}

export interface ShareArea {
  /** The tour's full address, as copied and shared. */
  url: string;
  canOpen: boolean;
  canTakeOffline: boolean;
}

export interface PanelView {
  state: PanelState;
  title: string;
  line: string | null;
  livePill: boolean;
  warning: string | null;
  notice: ConnectionNotice | null;
  linkField: LinkField | null;
  /** None while the service warns about the tour. */
  button: MainButton | null;
  blocker: string | null;
  changesNote: string | null;
  share: ShareArea | null;
  progress: ProgressBanner | null;
  error: string | null;
}

export interface PanelInput {
  document: TourDocument;
  record: PublishRecord | null;
  information: TourInformation | null;
  warning: string | null;
  status: PublishState;
  server: string;
  /** The document checks report something, or there is no scene. */
  documentBlocked: boolean;
  /** The link name typed (used only without a record). */
  linkName: string;
  consent: boolean;
}

/** The link name the field starts with. */
export const suggestedLinkName = (document: TourDocument) => publishSlug(document.name ?? '') || 'my-tour';

function lineOf(state: PanelState, link: string, online: boolean): string | null {
  switch (state) {
    case 'new':
      return 'One click puts your tour online. Share the link on WhatsApp, email or your website.';
    case 'unfinished':
      return `${link} is reserved for you. It starts working when the upload finishes.`;
    case 'live':
      return online
        ? 'Anyone with the link can open it on a phone, laptop or VR headset.'
        : "You're offline, but your tour stays online for visitors. Updating it needs internet.";
    case 'offline':
      return 'The link is still yours. Publish again to bring the tour back.';
    case 'warning':
      return null;
  }
}

function noticeOf(status: PublishState, online: boolean): ConnectionNotice | null {
  if (status.running) return null;
  if (status.pendingResume) {
    return {
      lead: 'Upload paused: no internet connection.',
      text: " It continues by itself when you're back online. Files already sent won't be sent again.",
      button: 'Try now',
    };
  }
  if (!online) {
    return {
      lead: 'No internet connection.',
      text: ' Publishing needs internet; everything else in Orivex Studio works offline. This reconnects by itself.',
      button: 'Try again',
    };
  }
  return null;
}

function blockerOf(input: PanelInput): string | null {
  if (input.documentBlocked) return 'Fix the items above first.';
  if (input.status.service === 'paused') return input.status.pausedMessage || 'Publishing is paused for a moment. Please try again later.';
  return null;
}

export function panelView(input: PanelInput): PanelView {
  const { record, information, warning, status, document } = input;
  const state = panelState(record, information, warning);
  // Connected: the browser says so and the service answered its last request.
  const online = status.connected && status.service !== 'offline';
  const url = information?.url || record?.url || '';
  const link = displayLink(url);
  const blocker = blockerOf(input);
  const changed = record ? changedSincePublishing(record, document) : false;
  const unavailable = status.running || !status.limits || !online || blocker !== null;

  let linkField: LinkField | null = null;
  let button: MainButton | null = null;
  if (!record) {
    const service = displayLink(input.server);
    const slug = publishSlug(input.linkName);
    const problem = slugProblem(slug);
    linkField = {
      prefix: `${service}/`,
      problem,
      hint: `Your link will look like ${service}/${slug}-${LINK_CODE_EXAMPLE}. The short code at the end is added for you and makes the link unique. It can't be changed later.`,
    };
    button = { label: 'Publish tour', primary: true, enabled: !unavailable && input.consent && problem === null };
  } else if (!warning) {
    const label = state === 'unfinished' ? 'Finish publishing' : state === 'offline' ? 'Publish again' : 'Update tour';
    button = { label, primary: changed || state !== 'live', enabled: !unavailable && !status.pendingResume };
  }

  const reportsLive = information?.status === 'live';
  const shareable = record !== null && !warning && state !== 'unfinished' && url !== '';
  return {
    state,
    title: TITLES[state],
    line: lineOf(state, link, online),
    livePill: state === 'live',
    warning,
    notice: noticeOf(status, online),
    linkField,
    button,
    blocker,
    changesNote: state === 'live' && changed ? CHANGES_NOTE : null,
    share: shareable ? { url, canOpen: state === 'live' && online, canTakeOffline: reportsLive && online } : null,
    progress: status.progress ? publishProgressLabel(status.progress) : null,
    error: status.error,
  };
}
