import { describe, expect, it } from 'vitest';
import { EditorSession } from './session.ts';
import { fakeHost, MemoryStorage } from './testHost.ts';

describe('updates', () => {
  it('a found update is offered; a failed install is reported and can be tried again; a second click while installing does nothing', async () => {
    const host = fakeHost();
    let installs = 0;
    let restarts = 0;
    let fail = true;
    host.updater = {
      check: async () => ({ version: '2.0.0', notes: '' }),
      downloadAndInstall: async () => {
        installs += 1;
        if (fail) throw new Error('Signature check failed');
      },
    };
    host.process.restart = async () => void (restarts += 1);
    const session = new EditorSession({ host, storage: new MemoryStorage() });
    await session.updates!.check();
    expect(session.getState().update?.version).toBe('2.0.0');

    await session.updates!.install();
    expect(session.getState()).toMatchObject({ installingUpdate: false, status: 'Signature check failed' });
    fail = false;
    const first = session.updates!.install();
    const second = session.updates!.install();
    await Promise.all([first, second]);
    expect([installs, restarts]).toEqual([2, 1]);
    session.dispose();
  });

  it('a check that fails offers nothing, and the browser has no installer', async () => {
    const host = fakeHost();
    host.updater = { check: async () => Promise.reject(new Error('offline')), downloadAndInstall: async () => undefined };
    const session = new EditorSession({ host, storage: new MemoryStorage() });
    await session.updates!.check();
    expect(session.getState().update).toBeNull();
    expect(new EditorSession({ host: null, storage: new MemoryStorage() }).updates).toBeNull();
    session.dispose();
  });
});
