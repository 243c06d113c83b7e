import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import { BROWSER_LIBRARY_PATH, BROWSER_PROJECT_KEY, BROWSER_RECOVERY_PREFIX } from '../constants.ts';
import { serializeDocument } from './documentText.ts';
import { MemoryStorage } from '../session/testHost.ts';
import { BROWSER_PROJECT_PATH_KEY, BrowserPersistence } from './browser.ts';

describe('projects kept in the browser', () => {
  const offered: string[] = [];
  const make = () => {
    const storage = new MemoryStorage();
    return { storage, persistence: new BrowserPersistence(storage, async (name) => void offered.push(name)) };
  };

  it('resumes only a kept project, under the path it was saved as', async () => {
    const { storage, persistence } = make();
    expect(persistence.resumePath()).toBeNull();
    expect(persistence.keptProjectInfo()).toBeNull();
    const saved = await persistence.saveProject('anything', createTourDocument('Harbour Walk'));
    expect(saved).toEqual({ path: 'harbour-walk.json', message: 'Saved local file harbour-walk.json' });
    expect(offered).toEqual(['harbour-walk.json']);
    expect(persistence.resumePath()).toBe('harbour-walk.json');
    expect(persistence.keptProjectInfo()).toEqual({ name: 'Harbour Walk', sceneCount: 0 });
    storage.removeItem(BROWSER_PROJECT_PATH_KEY);
    expect(persistence.resumePath()).toBe(BROWSER_LIBRARY_PATH);
  });

  it('writes a text back where it was read: a snapshot stays a snapshot, the kept project stays the project', async () => {
    const { storage, persistence } = make();
    persistence.keep(createTourDocument('Kept'), 'kept.json');
    storage.setItem(BROWSER_RECOVERY_PREFIX + 'kept.json', serializeDocument(createTourDocument('Snapshot')));
    const snapshot = (await persistence.readSnapshot('kept.json'))!;
    await snapshot.rewrite(createTourDocument('Snapshot rewritten'));
    expect(JSON.parse(storage.getItem(BROWSER_PROJECT_KEY)!).name).toBe('Kept');
    expect(JSON.parse(storage.getItem(BROWSER_RECOVERY_PREFIX + 'kept.json')!).name).toBe('Snapshot rewritten');
    const project = await persistence.readProject('kept.json');
    await project.rewrite(createTourDocument('Kept rewritten'));
    expect(JSON.parse(storage.getItem(BROWSER_PROJECT_KEY)!).name).toBe('Kept rewritten');
    expect(await persistence.readSnapshot('elsewhere.json')).toBeNull();
  });
});
