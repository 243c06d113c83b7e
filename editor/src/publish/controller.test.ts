// The publication controller of a real editor session against the real tours service on loopback:
// first publication, update, resume after the service went away, take offline, warnings, pauses and
// the browser's connection events. The reconnect timer is the test's own, run when the test says.

import { execFileSync } from 'node:child_process';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { TourDocument } from '../model.ts';
import { EditorSession } from '../session/session.ts';
import { MemoryCredentials, ownerKeyService } from '../session/secrets.ts';
import { MemoryStorage } from '../session/testHost.ts';
import { serializeTourDocument } from '../model.ts';
import { PublishController, RECONNECT_INTERVAL_MS } from './controller.ts';
import type { ConnectionEvents } from './controller.ts';
import { panelView } from './panel.ts';
import { PUBLISHED_TOURS_KEY } from './record.ts';
import { startToursService, TOURS_BINARY, toursBinaryBuilt, type RunningService } from './testService.ts';
import type { PublishFile } from './upload.ts';

if (!toursBinaryBuilt) console.warn(`Skipping the publication controller tests: ${TOURS_BINARY} is not built (make native).`);

const FILE_OPTIONS = { optimizeImages: false, removeBranding: false };

/** The browser's connection, switched by the test. */
class TestConnection extends EventTarget implements ConnectionEvents {
  online = true;
  go(online: boolean) {
    this.online = online;
    this.dispatchEvent(new Event(online ? 'online' : 'offline'));
  }
}

/** Timers that run only when the test runs them. */
class TestClock {
  pending: Array<{ task: () => void; delayMs: number }> = [];
  schedule = (task: () => void, delayMs: number) => {
    const entry = { task, delayMs };
    this.pending.push(entry);
    return () => {
      this.pending = this.pending.filter((e) => e !== entry);
    };
  };
  /** Runs the timers that are due now. */
  runAll() {
    const due = this.pending;
    this.pending = [];
    due.forEach((entry) => entry.task());
  }
}

interface Setup {
  session: EditorSession;
  controller: PublishController;
  credentials: MemoryCredentials;
  storage: MemoryStorage;
  clock: TestClock;
  connection: TestConnection;
  /** The tour's files: each document publishes a page naming it and its "pictures". */
  pictures: Map<string, string>;
  /** Runs once before the upload's read of the given path. */
  beforeUpload: Map<string, () => Promise<void>>;
}

const plainText = (text: string) => new Blob([text]);

function setUp(server: string, name = 'Harbour Museum'): Setup {
  const storage = new MemoryStorage();
  const credentials = new MemoryCredentials();
  const session = new EditorSession({ host: null, storage, credentials, exitDelayMs: 0 });
  session.openDocument({ ...createTourDocument(name), updatedAt: '2026-03-01T10:00:00.000Z' }, 'browser:harbour');
  const clock = new TestClock();
  const connection = new TestConnection();
  const pictures = new Map([['assets/lobby.jpg', 'lobby picture'], ['assets/hall.jpg', 'hall picture']]);
  const beforeUpload = new Map<string, () => Promise<void>>();
  const fileList = async (document: TourDocument): Promise<PublishFile[]> => {
    const files = [['index.html', `<title>${document.name}</title>`], ...pictures] as Array<[string, string]>;
    return files.map(([path, text]) => {
      let reads = 0;
      return {
        path,
        read: async () => {
          reads += 1;
          const arm = beforeUpload.get(path);
          if (reads === 2 && arm) {
            beforeUpload.delete(path);
            await arm();
          }
          return plainText(text);
        },
      };
    });
  };
  const controller = new PublishController(session, { server, fileList, connection, schedule: clock.schedule, retryDelaysMs: [0, 0] });
  return { session, controller, credentials, storage, clock, connection, pictures, beforeUpload };
}

function viewOf({ session, controller }: Setup) {
  const document = session.getState().document;
  const record = controller.record(document);
  const { information, warning } = controller.tourFacts(record);
  return panelView({
    document, record, information, warning, status: controller.state.get(), server: controller.server,
    documentBlocked: false, linkName: 'harbour museum', consent: true,
  });
}

const puts = (log: Array<{ method: string; path: string }>) => log.filter((r) => r.method === 'PUT').length;

/** Waits until the controller has no publication running (it runs on its own after a reconnect). */
async function settled(controller: PublishController): Promise<void> {
  for (let i = 0; i < 500 && controller.state.get().running; i += 1) await new Promise((r) => setTimeout(r, 10));
  expect(controller.state.get().running).toBe(false);
}

describe.skipIf(!toursBinaryBuilt)('the publication controller against the tours service', () => {
  let service: RunningService;
  beforeAll(async () => {
    service = await startToursService();
  });
  afterAll(async () => service?.stop());

  it('publishes a new tour, keeps the key only in the credential store, and updates it sending only changes', async () => {
    const setup = setUp(service.server);
    const { session, controller, credentials, storage } = setup;
    await controller.open();
    expect(viewOf(setup)).toMatchObject({ state: 'new', title: 'Get a link to your tour', button: { label: 'Publish tour', enabled: true } });
    await service.takeLog();

    await controller.publish('Harbour Museum', FILE_OPTIONS);
    const record = controller.record()!;
    expect(record).toMatchObject({ server: service.server, slug: expect.stringMatching(/^harbour-museum-[a-z0-9]{5}$/) });
    expect(record.publishedFrom).toBe('2026-03-01T10:00:00.000Z');
    expect(session.getState().status).toBe('Your tour is online');
    expect(session.getState().dirty).toBe(true);
    expect(puts(await service.takeLog())).toBe(3);
    expect(viewOf(setup)).toMatchObject({ state: 'live', livePill: true, share: { url: record.url, canOpen: true, canTakeOffline: true } });
    expect(await (await fetch(record.url!)).text()).toBe('<title>Harbour Museum</title>');

    // The key works and lives in the credential store only.
    const ownerKey = await credentials.get(ownerKeyService(service.server), record.tourId!);
    expect(ownerKey).toMatch(/\S{16,}/);
    const everywhere = [serializeTourDocument(session.getState().document), JSON.stringify(session.getState().document), storage.getItem(PUBLISHED_TOURS_KEY) ?? ''];
    for (const text of everywhere) expect(text).not.toContain(ownerKey);
    expect(JSON.parse(storage.getItem(PUBLISHED_TOURS_KEY)!)[session.getState().document.id!]).toEqual(record);

    // An edit: the panel says so; the update sends only the changed page.
    session.commit({ ...session.getState().document, name: 'Harbour Museum, east wing' });
    expect(viewOf(setup)).toMatchObject({ state: 'live', changesNote: "You've made changes since publishing. Update to show them (same link).", button: { label: 'Update tour', primary: true } });
    await controller.publish('ignored with a record', FILE_OPTIONS);
    expect(session.getState().status).toBe('Tour updated - same link');
    expect(puts(await service.takeLog())).toBe(1);
    expect(controller.record()!.url).toBe(record.url);
    expect(viewOf(setup)).toMatchObject({ changesNote: null, button: { primary: false } });
  });

  it('takes the tour offline after the confirmation and brings it back with the next publication', async () => {
    const setup = setUp(service.server, 'Old Mill');
    const { session, controller } = setup;
    await controller.open();
    await controller.publish('Old Mill', FILE_OPTIONS);
    const url = controller.record()!.url!;

    // Cancelled: nothing happens.
    const cancelled = controller.takeOffline();
    await waitForDialog(session);
    session.dialogs.cancel();
    await cancelled;
    expect((await fetch(url)).status).toBe(200);

    const confirmed = controller.takeOffline();
    const dialog = await waitForDialog(session);
    expect(dialog).toMatchObject({ title: 'Take this tour offline?', message: `${url} will stop working until you publish again. The link stays yours.` });
    expect(dialog.buttons.at(-1)).toEqual({ id: 'confirm', label: 'Take offline', tone: 'danger' });
    session.dialogs.answer({ id: 'confirm' });
    await confirmed;
    expect(session.getState().status).toBe('Tour taken offline');
    expect(controller.record()!.offlineSince).toMatch(/^\d{4}-\d\d-\d\dT/);
    expect((await fetch(url)).status).toBe(410);
    expect(viewOf(setup)).toMatchObject({ state: 'offline', title: 'Your tour is offline', button: { label: 'Publish again', primary: true }, share: { canOpen: false, canTakeOffline: false } });

    await controller.publish('', FILE_OPTIONS);
    expect(controller.record()!.offlineSince).toBeUndefined();
    expect((await fetch(url)).status).toBe(200);
    expect(viewOf(setup).state).toBe('live');
  });

  it('resumes by itself after the service went away mid-upload, sending only what it lacks', async () => {
    const setup = setUp(service.server, 'Lighthouse');
    const { controller, clock, beforeUpload } = setup;
    await controller.open();
    await service.takeLog();
    beforeUpload.set('assets/hall.jpg', () => service.kill());
    await controller.publish('Lighthouse', FILE_OPTIONS);
    expect(controller.state.get()).toMatchObject({ pendingResume: true, service: 'offline', running: false });
    expect(viewOf(setup)).toMatchObject({
      state: 'unfinished',
      title: 'Almost there: finish publishing',
      notice: { lead: 'Upload paused: no internet connection.', button: 'Try now' },
      button: { label: 'Finish publishing', enabled: false },
    });
    expect(clock.pending.map((entry) => entry.delayMs)).toEqual([RECONNECT_INTERVAL_MS]);

    // Still away at the next attempt: another one is planned.
    clock.runAll();
    await controller.reconnect();
    expect(controller.state.get().pendingResume).toBe(true);
    expect(clock.pending.map((entry) => entry.delayMs)).toEqual([RECONNECT_INTERVAL_MS]);

    await service.restart();
    await service.takeLog();
    clock.runAll();
    await controller.reconnect();
    await settled(controller);
    const log = await service.takeLog();
    // The page and the lobby picture arrived before the service went away: only the hall is sent.
    expect(log.filter((r) => r.method === 'PUT')).toHaveLength(1);
    expect(viewOf(setup).state).toBe('live');
    // Its first publication: the tour is new to the author although the record was made before.
    expect(setup.session.getState().status).toBe('Your tour is online');
    expect(clock.pending).toEqual([]);
  });

  it('shows a removed tour and a refused key as the service words them, without the share area', async () => {
    const setup = setUp(service.server, 'Chapel');
    const { controller, credentials } = setup;
    await controller.open();
    await controller.publish('Chapel', FILE_OPTIONS);
    const { tourId } = controller.record()!;
    const keyAccount = [ownerKeyService(service.server), tourId!] as const;
    const ownerKey = (await credentials.get(...keyAccount))!;

    await credentials.set(...keyAccount, 'f'.repeat(64));
    await controller.reconnect();
    expect(viewOf(setup)).toMatchObject({ state: 'warning', warning: 'This key does not belong to this tour.', share: null, button: null });

    await credentials.set(...keyAccount, ownerKey);
    execFileSync(TOURS_BINARY, ['--data', service.data, '--remove-tour', tourId!, '--reason', 'Removed after a copyright complaint.']);
    await controller.reconnect();
    expect(viewOf(setup)).toMatchObject({ state: 'warning', warning: 'Removed after a copyright complaint.', share: null, button: null });
  });

  it('moves an owner key found beside a kept record into the credential store', async () => {
    const first = setUp(service.server, 'Tower');
    await first.controller.open();
    await first.controller.publish('Tower', FILE_OPTIONS);
    const document = first.session.getState().document;
    const { tourId } = first.controller.record()!;
    const ownerKey = (await first.credentials.get(ownerKeyService(service.server), tourId!))!;

    // Another installation's storage, as an older version kept it: the key inside the record.
    const later = setUp(service.server, 'Tower');
    const withKey = { ...first.controller.record()!, ownerKey };
    later.storage.setItem(PUBLISHED_TOURS_KEY, JSON.stringify({ [document.id!]: withKey }));
    later.session.openDocument({ ...document, publish: undefined }, 'browser:tower');
    await later.controller.open();
    expect(await later.credentials.get(ownerKeyService(service.server), tourId!)).toBe(ownerKey);
    expect(later.storage.getItem(PUBLISHED_TOURS_KEY)).not.toContain(ownerKey);
    expect(JSON.stringify(later.session.getState().document)).not.toContain(ownerKey);
    expect(viewOf(later)).toMatchObject({ state: 'live', share: { canTakeOffline: true } });
  });

  it('follows the browser connection and the service pause', async () => {
    const setup = setUp(service.server, 'Garden');
    const { controller, connection, clock } = setup;
    await controller.open();
    await controller.publish('Garden', FILE_OPTIONS);
    await service.takeLog();

    connection.go(false);
    expect(viewOf(setup)).toMatchObject({
      state: 'live',
      line: "You're offline, but your tour stays online for visitors. Updating it needs internet.",
      notice: { lead: 'No internet connection.', button: 'Try again' },
      button: { enabled: false },
      share: { canOpen: false, canTakeOffline: false },
    });
    expect(clock.pending.map((entry) => entry.delayMs)).toEqual([RECONNECT_INTERVAL_MS]);

    connection.go(true);
    await controller.reconnect();
    expect((await service.takeLog()).map((r) => `${r.method} ${r.path}`)).toContain('GET /api/v1/status');
    expect(viewOf(setup)).toMatchObject({ notice: null, button: { enabled: true } });
    expect(clock.pending).toEqual([]);

    // A service that answers 503 counts as unreachable; the next attempt finds it back.
    await service.armFaults({ unavailable: 2 });
    await controller.reconnect();
    expect(controller.state.get().service).toBe('offline');
    await controller.reconnect();
    await controller.reconnect();
    expect(controller.state.get().service).toBe('ready');
  });
});

describe.skipIf(!toursBinaryBuilt)('a paused service', () => {
  let service: RunningService;
  beforeAll(async () => {
    service = await startToursService(['--paused', 'Publishing is paused for maintenance until 14:00.']);
  });
  afterAll(async () => service?.stop());

  it('blocks publishing with its message and keeps trying', async () => {
    const setup = setUp(service.server);
    await setup.controller.open();
    expect(viewOf(setup)).toMatchObject({ blocker: 'Publishing is paused for maintenance until 14:00.', button: { label: 'Publish tour', enabled: false } });
    expect(setup.clock.pending.map((entry) => entry.delayMs)).toEqual([RECONNECT_INTERVAL_MS]);
  });
});

async function waitForDialog(session: EditorSession) {
  for (let i = 0; i < 200 && !session.dialogs.current; i += 1) await new Promise((r) => setTimeout(r, 0));
  const current = session.dialogs.current;
  if (!current) throw new Error('No dialog was opened');
  return current;
}
