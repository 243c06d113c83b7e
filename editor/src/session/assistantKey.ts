// The AI assistant's access key: kept in the credential store under the document's id, never in the
// document. A store that refuses the key leaves it in memory for the session (and says so).

import type { AuthorSettings } from './authorSettings.ts';
import type { DocumentEditing } from './editing.ts';
import type { CredentialStore, SecretKeeper } from './secrets.ts';
import { AI_KEY_SERVICE } from './secrets.ts';

/** What the assistant's key needs: the open document, the status line and where keys are kept. */
type KeyKeeping = Pick<DocumentEditing, 'getState' | 'setStatus'> & {
  readonly secrets: Pick<SecretKeeper, 'get' | 'keep'>;
  readonly credentials: Pick<CredentialStore, 'set'>;
  readonly settings: Pick<AuthorSettings, 'refreshAiBotKey'>;
};

/** The key the session holds for the open document, or null. */
export async function readAssistantKey(session: KeyKeeping): Promise<string | null> {
  try {
    return await session.secrets.get(AI_KEY_SERVICE, session.getState().document.id);
  } catch {
    return null;
  }
}

/** Stores a new key (an empty text clears it) and lets the checks see it. */
export async function storeAssistantKey(session: KeyKeeping, key: string): Promise<void> {
  const document = session.getState().document;
  const secret = key.trim();
  if (secret) {
    const kept = await session.secrets.keep(document, { aiBotApiKey: secret });
    kept.notices.forEach(session.setStatus);
    if (kept.stored) session.setStatus('Saved the API key in the system credential store');
  } else {
    try {
      await session.credentials.set(AI_KEY_SERVICE, document.id, '');
      session.setStatus('Removed the API key');
    } catch {
      session.setStatus('Could not remove the API key from the system credential store');
    }
  }
  await session.settings.refreshAiBotKey(document);
}
