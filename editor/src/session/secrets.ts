import type { FoundSecrets, TourDocument } from '../model.ts';
import type { OrivexHostBridge } from '../../host/bridge.ts';

/** Credential-store service of the assistant's access key; the account is the document id. */
export const AI_KEY_SERVICE = 'com.orivexstudio.studio.ai-assistant';
/** Credential-store service prefix of publication owner keys; the account is the tour id. */
export const OWNER_KEY_SERVICE = 'com.orivexstudio.studio.publish';

export interface CredentialStore {
  get(service: string, account: string): Promise<string | null>;
  set(service: string, account: string, secret: string): Promise<void>;
}

/** Keeps secrets in memory for the session when the editor runs without the desktop host. */
export class MemoryCredentials implements CredentialStore {
  private readonly values = new Map<string, string>();
  async get(service: string, account: string) {
    return this.values.get(`${service}\n${account}`) ?? null;
  }
  async set(service: string, account: string, secret: string) {
    this.values.set(`${service}\n${account}`, secret);
  }
}

/** Local-storage key of the owner keys the author asked this browser to keep. */
export const BROWSER_KEPT_KEYS = 'orivex-kept-owner-keys';

/**
 * Without the desktop host keys live in memory for the session; a key the author asked this browser to
 * keep is also written to its local storage (only then), and read from there after a reload.
 */
export class BrowserCredentials extends MemoryCredentials {
  constructor(private readonly storage: Storage | null) {
    super();
  }

  override async get(service: string, account: string) {
    return (await super.get(service, account)) ?? this.kept()[secretId({ service, account })] ?? null;
  }

  /** Writes a key the session holds into the browser's storage; false when it holds none or the storage refuses. */
  async keepInBrowser(service: string, account: string): Promise<boolean> {
    const secret = await super.get(service, account);
    if (!secret || !this.storage) return false;
    try {
      this.storage.setItem(BROWSER_KEPT_KEYS, JSON.stringify({ ...this.kept(), [secretId({ service, account })]: secret }));
      return true;
    } catch {
      return false;
    }
  }

  private kept(): Record<string, string> {
    try {
      const parsed: unknown = JSON.parse(this.storage?.getItem(BROWSER_KEPT_KEYS) ?? '{}');
      return typeof parsed === 'object' && parsed !== null ? (parsed as Record<string, string>) : {};
    } catch {
      return {};
    }
  }
}

export function credentialStoreFor(host: OrivexHostBridge | null, storage: Storage | null = null): CredentialStore {
  return host ? host.credentials : new BrowserCredentials(storage);
}

/** A key the credential store has not accepted yet, held in memory only. */
interface UnstoredSecret {
  service: string;
  /** Empty when the key has no account to be stored under (an owner key without a tour id). */
  account: string;
  secret: string;
}

export interface KeptSecrets {
  /** Something was found in the document. */
  found: boolean;
  /** Everything found is now in the credential store. */
  stored: boolean;
  /** What the author must be told (each key that could not be stored, once per session). */
  notices: string[];
}

const UNSTORED_NOTICE: Record<'aiBotApiKey' | 'publishOwnerKey', string> = {
  aiBotApiKey:
    "Could not store the AI assistant's API key in the system's credential store; it is kept only until Orivex Studio closes and is not written to any file.",
  publishOwnerKey:
    "Could not store the publishing owner key in the system's credential store; it is kept only until Orivex Studio closes and is not written to any file.",
};

/**
 * Moves the secrets found in loaded documents into the credential store. A key the store refuses is
 * never dropped: it stays in memory (and only there) and is offered to the store again before every
 * save, so that a store that becomes available later still receives it.
 */
export class SecretKeeper {
  private readonly unstored = new Map<string, UnstoredSecret>();
  private readonly reported = new Set<string>();

  constructor(private readonly store: CredentialStore) {}

  /** Stores the secrets found in a document text; the parser has already cleared them from the document. */
  async keep(document: TourDocument, secrets: FoundSecrets): Promise<KeptSecrets> {
    const result: KeptSecrets = { found: false, stored: true, notices: [] };
    const found: Array<[keyof typeof UNSTORED_NOTICE, UnstoredSecret]> = [];
    if (secrets.aiBotApiKey && secrets.aiBotApiKey.trim()) {
      found.push(['aiBotApiKey', { service: AI_KEY_SERVICE, account: document.id ?? '', secret: secrets.aiBotApiKey }]);
    }
    if (secrets.publishOwnerKey) {
      const publish = document.publish;
      found.push(['publishOwnerKey', { service: ownerKeyService(publish?.server), account: publish?.tourId ?? '', secret: secrets.publishOwnerKey }]);
    }
    for (const [kind, secret] of found) {
      result.found = true;
      if (await this.put(secret)) continue;
      result.stored = false;
      const id = secretId(secret);
      if (!this.reported.has(id)) {
        this.reported.add(id);
        result.notices.push(UNSTORED_NOTICE[kind]);
      }
    }
    return result;
  }

  /** Offers the keys held in memory to the credential store again. */
  async retry(): Promise<void> {
    for (const secret of [...this.unstored.values()]) await this.put(secret);
  }

  /** The key as the session knows it: one not yet stored, else the credential store's. */
  async get(service: string, account: string): Promise<string | null> {
    const unstored = this.unstored.get(secretId({ service, account }));
    if (unstored) return unstored.secret;
    return this.store.get(service, account);
  }

  /** True when the store accepted the key; otherwise the key is held in memory. */
  private async put(secret: UnstoredSecret): Promise<boolean> {
    const id = secretId(secret);
    try {
      if (!secret.account) throw new Error('No account to store the key under');
      await this.store.set(secret.service, secret.account, secret.secret);
      this.unstored.delete(id);
      return true;
    } catch {
      this.unstored.set(id, secret);
      return false;
    }
  }
}

const secretId = (secret: { service: string; account: string }) => `${secret.service}\n${secret.account}`;

export const ownerKeyService = (server: string | undefined) => `${OWNER_KEY_SERVICE}:${server ?? ''}`;
