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

export function credentialStoreFor(host: OrivexHostBridge | null): CredentialStore {
  return host ? host.credentials : new MemoryCredentials();
}

/**
 * Puts the secrets found in a loaded document text into the credential store. The document itself
 * no longer carries them (the parser cleared them), so they never reach a saved file again. Answers
 * whether anything was found and whether the store refused.
 */
export async function storeFoundSecrets(
  document: TourDocument,
  secrets: FoundSecrets,
  store: CredentialStore,
): Promise<{ found: boolean; failed: boolean }> {
  let found = false;
  let failed = false;
  if (secrets.aiBotApiKey && secrets.aiBotApiKey.trim()) {
    found = true;
    try {
      await store.set(AI_KEY_SERVICE, document.id, secrets.aiBotApiKey);
    } catch {
      failed = true;
    }
  }
  if (secrets.publishOwnerKey) {
    found = true;
    const tourId = document.publish?.tourId;
    try {
      if (!tourId) throw new Error('No tour id');
      await store.set(ownerKeyService(document.publish?.server), tourId, secrets.publishOwnerKey);
    } catch {
      failed = true;
    }
  }
  return { found, failed };
}

export const ownerKeyService = (server: string | undefined) => `${OWNER_KEY_SERVICE}:${server ?? ''}`;
