// The publication's workings behind the Export page's panel: the service's state and limits, the
// reconnection every 20 s, publishing (first time, update, finishing, resuming after a lost
// connection) and taking a tour offline. The panel renders the controller's state.

import type { PublishRecord, TourDocument } from '../model.ts';
import type { DialogQueue } from '../session/dialogs.ts';
import type { DocumentEditing } from '../session/editing.ts';
import type { ProjectFiles } from '../session/projectFiles.ts';
import type { SecretKeeper } from '../session/secrets.ts';
import { ownerKeyService } from '../session/secrets.ts';
import { failureMessage } from '../platform/failures.ts';
import { Store } from '../state/store.ts';
import type { PublishFileOptions } from './fileList.ts';
import type { PublishProgress } from './progress.ts';
import { currentRecord, installId, storeRecordLocally } from './record.ts';
import { readCreatedTour, readStatus, readTourInformation } from './answers.ts';
import { PublishError, publishingRequest } from './request.ts';
import { publishSlug } from './slug.ts';
import { uploadTour } from './upload.ts';
import type { PublishFile, ServiceLimits, TourInformation } from './upload.ts';

export const RECONNECT_INTERVAL_MS = 20000;
export const DEFAULT_TOUR_TITLE = 'Virtual tour';
export const PUBLISH_FAILED_MESSAGE = 'Publishing failed. Please try again.';
export const TAKE_OFFLINE_FAILED_MESSAGE = "Couldn't take the tour offline.";
export const NO_OWNER_KEY_MESSAGE =
  "This computer doesn't have the owner key of this tour, so it can't change the published tour.";

/** What the service said last: ready, paused by its operator, or not reachable. */
export type ServiceState = 'checking' | 'ready' | 'paused' | 'offline';

export interface PublishState {
  service: ServiceState;
  /** The service's message while it is paused. */
  pausedMessage: string | null;
  limits: ServiceLimits | null;
  /** The browser's connection flag (online and offline events). */
  connected: boolean;
  /** A publication or a take-offline request is under way. */
  running: boolean;
  progress: PublishProgress | null;
  error: string | null;
  /** A publication stopped by a lost connection, to be restarted by the next successful reconnect. */
  pendingResume: boolean;
  /** The service's information about the tour `informationOf` names. */
  information: TourInformation | null;
  /** A refusal the service gave about the tour (removed, or a key that is not its owner's). */
  warning: string | null;
  /** The tour the information and warning belong to. */
  informationOf: string | null;
}

/** Where the browser reports its connection: `navigator.onLine` and the window's online/offline events. */
export interface ConnectionEvents {
  readonly online: boolean;
  addEventListener(type: 'online' | 'offline', listener: () => void): void;
  removeEventListener(type: 'online' | 'offline', listener: () => void): void;
}

export interface PublishControllerOptions {
  server: string;
  /** The files of a publication of the document, reporting its preparation. */
  fileList(document: TourDocument, options: PublishFileOptions, onProgress: (progress: PublishProgress) => void): Promise<PublishFile[]>;
  connection: ConnectionEvents | null;
  /** Told of the owner key of a tour just created (browser mode: where the author may choose to keep it). */
  onNewOwnerKey?: (record: PublishRecord, ownerKey: string) => void;
  /** Runs the task after the delay; answers a function that cancels it. */
  schedule?: (task: () => void, delayMs: number) => () => void;
  /** Waits before the second and third try of a blob upload (the upload's own default when absent). */
  retryDelaysMs?: readonly number[];
}

const defaultSchedule = (task: () => void, delayMs: number) => {
  const timer = setTimeout(task, delayMs);
  return () => clearTimeout(timer);
};

/** What publishing needs: the open document and status line, a confirmation, the record's keeping and the keys. */
export type Publishing = Pick<DocumentEditing, 'getState' | 'setStatus'> & {
  readonly dialogs: Pick<DialogQueue, 'confirm'>;
  readonly files: Pick<ProjectFiles, 'setPublishRecord'>;
  readonly secrets: Pick<SecretKeeper, 'get' | 'keep'>;
  readonly storage: Storage | null;
};

export const tourTitle = (document: TourDocument) => document.name?.trim() || DEFAULT_TOUR_TITLE;

export class PublishController {
  readonly server: string;
  readonly state: Store<PublishState>;
  private readonly schedule: (task: () => void, delayMs: number) => () => void;
  private cancelReconnect: (() => void) | null = null;
  private attempt: Promise<void> | null = null;
  private started = false;
  /** The document, link name and file options of the publication a resume restarts. */
  private resume: { documentId: string | undefined; linkName: string; fileOptions: PublishFileOptions } | null = null;

  constructor(
    private readonly session: Publishing,
    private readonly options: PublishControllerOptions,
  ) {
    this.server = options.server;
    this.schedule = options.schedule ?? defaultSchedule;
    this.state = new Store<PublishState>({
      service: 'checking',
      pausedMessage: null,
      limits: null,
      connected: options.connection?.online ?? true,
      running: false,
      progress: null,
      error: null,
      pendingResume: false,
      information: null,
      warning: null,
      informationOf: null,
    });
  }

  private readonly wentOnline = () => {
    this.state.set({ connected: true });
    void this.reconnect();
  };

  private readonly wentOffline = () => {
    this.state.set({ connected: false });
    this.scheduleReconnect();
  };

  /** The panel opened: listens to the connection (once) and asks the service for its state. */
  open(): Promise<void> {
    if (!this.started) {
      this.started = true;
      this.options.connection?.addEventListener('online', this.wentOnline);
      this.options.connection?.addEventListener('offline', this.wentOffline);
    }
    return this.reconnect();
  }

  /** Stops listening and reconnecting (a publication under way still ends by itself). */
  stop(): void {
    this.started = false;
    this.options.connection?.removeEventListener('online', this.wentOnline);
    this.options.connection?.removeEventListener('offline', this.wentOffline);
    this.cancelReconnect?.();
    this.cancelReconnect = null;
  }

  /** The open document's publication record for this service (without its key). */
  record(document: TourDocument = this.session.getState().document): PublishRecord | null {
    return currentRecord(document, this.session.storage, this.server)?.record ?? null;
  }

  /** The service's information and warning when they belong to the record's tour. */
  tourFacts(record: PublishRecord | null): { information: TourInformation | null; warning: string | null } {
    const { information, warning, informationOf } = this.state.get();
    if (!record?.tourId || record.tourId !== informationOf) return { information: null, warning: null };
    return { information, warning };
  }

  /** One reconnect attempt: the service's state and limits, the tour's information, then a pending resume. */
  reconnect = (): Promise<void> => {
    this.attempt ??= this.reconnectNow().finally(() => {
      this.attempt = null;
      this.scheduleReconnect();
    });
    return this.attempt;
  };

  private async reconnectNow(): Promise<void> {
    this.cancelReconnect?.();
    this.cancelReconnect = null;
    try {
      const answer = await publishingRequest(this.server, 'GET', '/status', { read: readStatus });
      this.state.set({
        service: answer.publishing ? 'ready' : 'paused',
        pausedMessage: !answer.publishing && answer.message ? answer.message : null,
        limits: answer.limits ?? this.state.get().limits,
      });
    } catch {
      this.state.set({ service: 'offline' });
      return;
    }
    const record = this.record();
    if (record) await this.refreshInformation(record);
    const { service, limits, running, pendingResume } = this.state.get();
    if (!pendingResume || service !== 'ready' || !limits || running) return;
    const resume = this.resume;
    if (!resume || resume.documentId !== this.session.getState().document.id) {
      // The author opened another project meanwhile: that publication is not this document's to finish.
      this.resume = null;
      this.state.set({ pendingResume: false });
      return;
    }
    void this.publish(resume.linkName, resume.fileOptions);
  }

  private scheduleReconnect(): void {
    this.cancelReconnect?.();
    this.cancelReconnect = null;
    const { service, pendingResume, connected } = this.state.get();
    if (!this.started || (service === 'ready' && !pendingResume && connected)) return;
    this.cancelReconnect = this.schedule(() => void this.reconnect(), RECONNECT_INTERVAL_MS);
  }

  /** The tour's information; a removed tour or a refused key becomes the warning, other failures change nothing. */
  private async refreshInformation(record: PublishRecord): Promise<void> {
    const tourId = record.tourId;
    const ownerKey = tourId ? await this.ownerKey(record) : null;
    if (!tourId || !ownerKey) return;
    try {
      const information = await publishingRequest(this.server, 'GET', `/tours/${encodeURIComponent(tourId)}`, {
        ownerKey,
        read: readTourInformation,
      });
      this.state.set({ information, warning: null, informationOf: tourId });
    } catch (error) {
      if (error instanceof PublishError && (error.status === 410 || error.status === 403)) {
        this.state.set({ warning: error.message, informationOf: tourId, information: this.tourFacts(record).information });
      }
    }
  }

  /**
   * Publishes the open document: creates the tour first when it has no record (asking for the link
   * name given), then uploads what the service lacks and publishes the whole list.
   */
  publish = async (linkName: string, fileOptions: PublishFileOptions): Promise<void> => {
    const { limits, running } = this.state.get();
    if (!limits || running) return;
    this.cancelReconnect?.();
    this.cancelReconnect = null;
    this.resume = null;
    this.state.set({ running: true, error: null, pendingResume: false, progress: { stage: 'preparing' } });
    const document = this.session.getState().document;
    const existing = this.record(document);
    try {
      const record = existing ?? (await this.createTour(document, linkName));
      const ownerKey = await this.ownerKey(record);
      if (!ownerKey || !record.tourId) throw new PublishError(NO_OWNER_KEY_MESSAGE, 'no_owner_key');
      const onProgress = (progress: PublishProgress) => this.state.set({ progress });
      const files = await this.options.fileList(document, fileOptions, onProgress);
      const target = { server: this.server, tourId: record.tourId, ownerKey };
      const information = await uploadTour(target, tourTitle(document), files, limits, { onProgress, retryDelaysMs: this.options.retryDelaysMs });
      const { offlineSince: _offlineSince, ...online } = record;
      this.storeRecord({ ...online, url: information.url ?? record.url, publishedAt: information.updatedAt, publishedFrom: document.updatedAt });
      this.state.set({ information, warning: null, informationOf: record.tourId });
      // A tour that was never online (its first publication cut off and finished now) is new to the author.
      this.session.setStatus(existing?.publishedAt ? 'Tour updated - same link' : 'Your tour is online');
    } catch (error) {
      if (error instanceof PublishError && error.code === 'offline') {
        this.resume = { documentId: document.id, linkName, fileOptions };
        this.state.set({ service: 'offline', pendingResume: true });
      } else {
        const message = failureMessage(error, PUBLISH_FAILED_MESSAGE);
        this.state.set({ error: message });
        this.session.setStatus(message);
      }
    } finally {
      this.state.set({ running: false, progress: null });
      this.scheduleReconnect();
    }
  };

  /** Asks the service for a new tour and keeps its record at once (the key into the credential store). */
  private async createTour(document: TourDocument, linkName: string): Promise<PublishRecord> {
    const created = await publishingRequest(this.server, 'POST', '/tours', {
      read: readCreatedTour,
      json: { title: tourTitle(document), slug: publishSlug(linkName), installId: installId(this.session.storage), addCode: true },
    });
    const record: PublishRecord = { server: this.server, tourId: created.tourId, slug: created.slug, url: created.url };
    await this.keepOwnerKey(record, created.ownerKey);
    this.storeRecord(record);
    this.options.onNewOwnerKey?.(record, created.ownerKey);
    return record;
  }

  /** Confirms, then asks the service to stop serving the tour; the link stays the author's. */
  takeOffline = async (): Promise<void> => {
    const record = this.record();
    if (!record?.tourId || this.state.get().running) return;
    const url = this.tourFacts(record).information?.url ?? record.url ?? '';
    const confirmed = await this.session.dialogs.confirm(
      'Take this tour offline?',
      `${url} will stop working until you publish again. The link stays yours.`,
      'Take offline',
      'danger',
    );
    if (!confirmed) return;
    this.state.set({ running: true, error: null });
    try {
      const ownerKey = await this.ownerKey(record);
      if (!ownerKey) throw new PublishError(NO_OWNER_KEY_MESSAGE, 'no_owner_key');
      const information = await publishingRequest(this.server, 'DELETE', `/tours/${encodeURIComponent(record.tourId)}`, {
        ownerKey,
        read: readTourInformation,
      });
      this.state.set({ information, informationOf: record.tourId });
      this.storeRecord({ ...record, offlineSince: new Date().toISOString() });
      this.session.setStatus('Tour taken offline');
    } catch (error) {
      const message = failureMessage(error, TAKE_OFFLINE_FAILED_MESSAGE);
      this.state.set({ error: message });
      this.session.setStatus(message);
    } finally {
      this.state.set({ running: false });
    }
  };

  /** Keeps the record (without its key) in the document and in local storage. */
  private storeRecord(record: PublishRecord): void {
    const document = this.session.getState().document;
    this.session.files.setPublishRecord(record);
    if (document.id) storeRecordLocally(this.session.storage, document.id, record);
  }

  /** The tour's owner key; one found beside a record (document or local storage) moves into the credential store first. */
  private async ownerKey(record: PublishRecord): Promise<string | null> {
    const found = currentRecord(this.session.getState().document, this.session.storage, this.server);
    if (found?.ownerKey && found.record.tourId === record.tourId) {
      await this.keepOwnerKey(found.record, found.ownerKey);
      this.storeRecord(found.record);
    }
    if (!record.tourId) return null;
    return this.session.secrets.get(ownerKeyService(this.server), record.tourId);
  }

  private async keepOwnerKey(record: PublishRecord, ownerKey: string): Promise<void> {
    const document = { ...this.session.getState().document, publish: record };
    const kept = await this.session.secrets.keep(document, { publishOwnerKey: ownerKey });
    kept.notices.forEach((notice) => this.session.setStatus(notice));
  }
}
