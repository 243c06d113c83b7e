// Publishing from a plain browser: the tour's owner key (what lets the author update the tour or take it
// offline) lives only in the page's memory. The author is told so and may save it as a file or ask this
// browser to keep it; nothing is written anywhere without that choice.

import type { PublishRecord } from '../model.ts';
import type { DialogQueue } from '../session/dialogs.ts';
import { BrowserCredentials, ownerKeyService } from '../session/secrets.ts';
import type { CredentialStore } from '../session/secrets.ts';

export const OWNER_KEY_TITLE = 'Keep the key to this tour?';
export const OWNER_KEY_MESSAGE =
  "This browser forgets the tour's owner key when the page closes or reloads; without it you cannot update this tour or take it offline. Save the key as a file you keep safe, or keep it in this browser's storage (anyone using this browser profile could use it).";

export interface OwnerKeyServices {
  dialogs: DialogQueue;
  credentials: CredentialStore;
  setStatus(message: string): void;
  /** Offers a text file to the author. */
  offerFile(fileName: string, text: string): Promise<void>;
}

/** The text of the key file: what it is for, the tour and the key. */
export function ownerKeyFileText(record: PublishRecord, ownerKey: string): string {
  return [
    'Orivex Studio - owner key of a published tour. Keep this file private: whoever has the key can change or remove the tour.',
    `Link: ${record.url ?? ''}`,
    `Service: ${record.server}`,
    `Tour: ${record.tourId ?? ''}`,
    `Owner key: ${ownerKey}`,
    '',
  ].join('\n');
}

export async function offerToKeepOwnerKey(services: OwnerKeyServices, record: PublishRecord, ownerKey: string): Promise<void> {
  const answer = await services.dialogs.ask({
    title: OWNER_KEY_TITLE,
    message: OWNER_KEY_MESSAGE,
    buttons: [
      { id: 'cancel', label: 'Not now' },
      { id: 'file', label: 'Save key file' },
      { id: 'browser', label: 'Keep in this browser', tone: 'primary' },
    ],
    cancelId: 'cancel',
    icon: 'warning',
  });
  if (answer.id === 'file') {
    try {
      await services.offerFile(`${record.slug || 'tour'}-owner-key.txt`, ownerKeyFileText(record, ownerKey));
      services.setStatus('Saved the owner key file - keep it private');
    } catch {
      services.setStatus('Could not save the owner key file');
    }
  } else if (answer.id === 'browser') {
    const kept = services.credentials instanceof BrowserCredentials && record.tourId ? await services.credentials.keepInBrowser(ownerKeyService(record.server), record.tourId) : false;
    services.setStatus(kept ? 'Kept the owner key in this browser' : 'Could not keep the owner key in this browser');
  }
}
