// The editor session: the open document with its history and what the author looks at (inherited),
// the project files behind it, and what is kept for the author beside it. Persistence is chosen
// here, once: the host's project folders, or the browser's storage.

import type { OrivexHostBridge } from '../../host/bridge.ts';
import { createSampleTour, normalizeTourDocument } from '../model.ts';
import { SAMPLE_PROJECT_PATH } from '../constants.ts';
import { BrowserPersistence } from '../persistence/browser.ts';
import { HostPersistence } from '../persistence/host.ts';
import { offerTextFile } from '../platform/browserFiles.ts';
import type { HostCommands } from '../platform/commands.ts';
import { AuthorSettings } from './authorSettings.ts';
import { DialogQueue } from './dialogs.ts';
import { DocumentEditing } from './editing.ts';
import { ProjectFiles } from './projectFiles.ts';
import { credentialStoreFor, SecretKeeper } from './secrets.ts';
import type { CredentialStore } from './secrets.ts';
import { Updates } from './updates.ts';

export type { SessionState } from './editing.ts';
export type { LoadedDocument } from './projectFiles.ts';

export interface SessionOptions {
  host: OrivexHostBridge | null;
  /** The web view's local storage (null when unavailable). */
  storage: Storage | null;
  dialogs?: DialogQueue;
  credentials?: CredentialStore;
  /** Offers a text file to the author (browser mode); replaced in tests. */
  offerFile?: (fileName: string, text: string) => Promise<void>;
  /** Pause used to let a failure message show before the window closes. */
  exitDelayMs?: number;
}

export class EditorSession extends DocumentEditing {
  readonly host: OrivexHostBridge | null;
  readonly commands: HostCommands | null;
  readonly dialogs: DialogQueue;
  readonly credentials: CredentialStore;
  /** Keys found in documents: in the credential store, or in memory until the store accepts them. */
  readonly secrets: SecretKeeper;
  readonly storage: Storage | null;
  /** Opening, saving, snapshots and closing. */
  readonly files: ProjectFiles;
  /** Getting-started flags and the assistant's key for the checks. */
  readonly settings: AuthorSettings;
  /** The update installer (desktop only). */
  readonly updates: Updates | null;

  constructor(options: SessionOptions) {
    super(normalizeTourDocument(createSampleTour()), SAMPLE_PROJECT_PATH);
    this.host = options.host;
    const hostPersistence = options.host ? new HostPersistence(options.host) : null;
    this.commands = hostPersistence?.commands ?? null;
    this.dialogs = options.dialogs ?? new DialogQueue();
    this.credentials = options.credentials ?? credentialStoreFor(options.host, options.storage);
    this.secrets = new SecretKeeper(this.credentials);
    this.storage = options.storage;
    const persistence =
      hostPersistence ??
      new BrowserPersistence(
        options.storage,
        options.offerFile ?? ((name, text) => offerTextFile(name, text, 'VR Tour project', 'application/json', '.json')),
      );
    this.files = new ProjectFiles(this, { host: options.host, persistence, dialogs: this.dialogs, secrets: this.secrets, exitDelayMs: options.exitDelayMs ?? 1500 });
    this.settings = new AuthorSettings(this, options.storage, this.secrets);
    this.updates = options.host ? new Updates(options.host, this.ui, this.setStatus) : null;
  }

  get hasHost(): boolean {
    return this.host !== null;
  }

  /** Stops timers (tests and page unload). */
  dispose(): void {
    this.files.dispose();
  }
}
