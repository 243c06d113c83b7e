import { describe, expect, it } from 'vitest';
import type { PublishRecord, TourDocument } from '../model.ts';
import type { PublishState } from './controller.ts';
import { panelView, suggestedLinkName } from './panel.ts';
import type { PanelInput } from './panel.ts';

const SERVER = 'https://tours.example.org';
const EDITED = '2026-05-01T09:00:00.000Z';
const document = { id: 'd1', name: 'Harbour Museum', updatedAt: EDITED } as TourDocument;
const record = (fields: Partial<PublishRecord> = {}): PublishRecord => ({
  server: SERVER, tourId: 't1', slug: 'harbour-k7m2q', url: `${SERVER}/harbour-k7m2q/`, publishedAt: '2026-05-01T09:01:00.000Z', publishedFrom: EDITED, ...fields,
});
const ready: PublishState = {
  service: 'ready', pausedMessage: null, limits: { maxFileBytes: 1, maxTourBytes: 2 }, connected: true, running: false, progress: null,
  error: null, pendingResume: false, information: null, warning: null, informationOf: null,
};
const input = (fields: Partial<PanelInput> = {}, status: Partial<PublishState> = {}): PanelInput => ({
  document, record: null, information: null, warning: null, server: SERVER, documentBlocked: false, linkName: 'harbour-museum', consent: true,
  ...fields, status: { ...ready, ...status },
});
const LIVE = { status: 'live', url: `${SERVER}/harbour-k7m2q/` };

describe('panel states and their texts', () => {
  it.each<[string, Partial<PanelInput>, Partial<PublishState>, object]>([
    ['no record', {}, {}, {
      state: 'new', title: 'Get a link to your tour', livePill: false,
      line: 'One click puts your tour online. Share the link on WhatsApp, email or your website.',
      button: { label: 'Publish tour', primary: true, enabled: true }, share: null,
    }],
    ['a record not yet published', { record: record({ publishedAt: undefined }) }, {}, {
      state: 'unfinished', title: 'Almost there: finish publishing',
      line: 'tours.example.org/harbour-k7m2q is reserved for you. It starts working when the upload finishes.',
      button: { label: 'Finish publishing', primary: true, enabled: true }, share: null,
    }],
    ['live, connected', { record: record(), information: LIVE }, {}, {
      state: 'live', title: 'Your tour is online', livePill: true,
      line: 'Anyone with the link can open it on a phone, laptop or VR headset.',
      button: { label: 'Update tour', primary: false, enabled: true }, changesNote: null,
      share: { url: `${SERVER}/harbour-k7m2q/`, canOpen: true, canTakeOffline: true },
    }],
    ['live without information from the service', { record: record() }, {}, {
      state: 'live', share: { canOpen: true, canTakeOffline: false },
    }],
    ['live, the browser offline', { record: record(), information: LIVE }, { connected: false }, {
      state: 'live', line: "You're offline, but your tour stays online for visitors. Updating it needs internet.",
      button: { enabled: false }, share: { canOpen: false, canTakeOffline: false },
      notice: { lead: 'No internet connection.', text: ' Publishing needs internet; everything else in Orivex Studio works offline. This reconnects by itself.', button: 'Try again' },
    }],
    ['live with changes since publishing', { record: record({ publishedFrom: '2026-04-01T00:00:00.000Z' }), information: LIVE }, {}, {
      state: 'live', button: { label: 'Update tour', primary: true }, changesNote: "You've made changes since publishing. Update to show them (same link).",
    }],
    ['taken offline', { record: record({ offlineSince: '2026-05-02T00:00:00.000Z' }) }, {}, {
      state: 'offline', title: 'Your tour is offline', line: 'The link is still yours. Publish again to bring the tour back.',
      button: { label: 'Publish again', primary: true, enabled: true }, share: { canOpen: false, canTakeOffline: false },
    }],
    ['offline as the service reports it', { record: record(), information: { status: 'offline' } }, {}, { state: 'offline' }],
    ['a warning from the service', { record: record(), warning: 'This tour was removed from the service.' }, {}, {
      state: 'warning', warning: 'This tour was removed from the service.', button: null, share: null,
    }],
    ['a pending resume', { record: record({ publishedAt: undefined }) }, { pendingResume: true, service: 'offline' }, {
      notice: { lead: 'Upload paused: no internet connection.', text: " It continues by itself when you're back online. Files already sent won't be sent again.", button: 'Try now' },
      button: { enabled: false },
    }],
    ['a publication running', { record: record() }, { running: true, service: 'offline', progress: { stage: 'finishing' } }, {
      notice: null, button: { enabled: false }, progress: { label: 'Almost done', fraction: 0.97 },
    }],
  ])('%s', (_case, fields, status, expected) => {
    expect(panelView(input(fields, status))).toMatchObject(expected);
  });
});

describe('what keeps the publish button off', () => {
  it.each<[string, Partial<PanelInput>, Partial<PublishState>, string | null]>([
    ['nothing', {}, {}, null],
    ['a document that needs attention', { documentBlocked: true }, {}, 'Fix the items above first.'],
    ['a paused service with its message', {}, { service: 'paused', pausedMessage: 'Back at 14:00.' }, 'Back at 14:00.'],
    ['a paused service without one', {}, { service: 'paused' }, 'Publishing is paused for a moment. Please try again later.'],
    ['no consent', { consent: false }, {}, null],
    ['a link name too short', { linkName: 'ab' }, {}, null],
    ['limits not known yet', {}, { limits: null, service: 'checking' }, null],
    ['no connection', {}, { connected: false }, null],
  ])('%s', (name, fields, status, blocker) => {
    const view = panelView(input(fields, status));
    expect(view.blocker).toBe(blocker);
    expect(view.button?.enabled).toBe(name === 'nothing');
  });

  it('explains the link and refuses reserved and short names', () => {
    expect(panelView(input()).linkField).toEqual({
      prefix: 'tours.example.org/',
      problem: null,
      hint: 'Your link will look like tours.example.org/harbour-museum-k7m2q. The short code at the end is added for you and makes the link unique. It can\'t be changed later.',
    });
    expect(panelView(input({ linkName: 'Admin' })).linkField?.problem).toBe('That name is reserved. Try another.');
    expect(panelView(input({ linkName: 'a!' })).linkField?.problem).toBe('Use at least 3 letters or numbers.');
    expect(panelView(input({ record: record() })).linkField).toBeNull();
  });

  it('suggests the link name from the document name', () => {
    expect(suggestedLinkName({ name: 'Café Zürich' } as TourDocument)).toBe('cafe-zurich');
    expect(suggestedLinkName({ name: '!!!' } as TourDocument)).toBe('my-tour');
  });
});
