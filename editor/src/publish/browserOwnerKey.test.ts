import { describe, expect, it } from 'vitest';
import { DialogQueue } from '../session/dialogs.ts';
import { BrowserCredentials, ownerKeyService } from '../session/secrets.ts';
import { MemoryStorage } from '../session/testHost.ts';
import { offerToKeepOwnerKey, OWNER_KEY_TITLE } from './browserOwnerKey.ts';

const record = { server: 'https://tours.example', tourId: 'tour-1', slug: 'harbour-abcde', url: 'https://tours.example/t/harbour-abcde' };
const KEY = 'k'.repeat(40);

/** Publishes (the key set in the page's memory), answers the question with `choice` and reloads the page. */
async function publishAndReload(choice: string) {
  const storage = new MemoryStorage();
  const credentials = new BrowserCredentials(storage);
  await credentials.set(ownerKeyService(record.server), record.tourId, KEY);
  const dialogs = new DialogQueue();
  const statuses: string[] = [];
  const files: Array<[string, string]> = [];
  const offered = offerToKeepOwnerKey(
    { dialogs, credentials, setStatus: (m) => statuses.push(m), offerFile: async (name, text) => void files.push([name, text]) },
    record,
    KEY,
  );
  expect(dialogs.current?.title).toBe(OWNER_KEY_TITLE);
  dialogs.answer({ id: choice });
  await offered;
  const afterReload = await new BrowserCredentials(storage).get(ownerKeyService(record.server), record.tourId);
  return { afterReload, statuses, files, stored: JSON.stringify([...Array(storage.length).keys()].map((i) => storage.getItem(storage.key(i)!))) };
}

describe('the owner key of a tour published from a browser', () => {
  it('is kept in the browser only when the author asks for it', async () => {
    const kept = await publishAndReload('browser');
    expect(kept.afterReload).toBe(KEY);
    expect(kept.statuses).toEqual(['Kept the owner key in this browser']);

    const declined = await publishAndReload('cancel');
    expect(declined.afterReload).toBeNull();
    expect(declined.stored).not.toContain(KEY);
  });

  it('is offered as a file the author keeps', async () => {
    const saved = await publishAndReload('file');
    expect(saved.files.map(([name]) => name)).toEqual(['harbour-abcde-owner-key.txt']);
    expect(saved.files[0]![1]).toContain(`Owner key: ${KEY}`);
    expect(saved.files[0]![1]).toContain(record.url);
    expect(saved.afterReload).toBeNull();
  });
});
