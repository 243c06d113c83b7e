// The studio window with a keyring that takes every call and never answers: the window keeps answering
// the page while a key is being read, and the read ends with a clear text instead of hanging.

import { describe, expect, it } from 'vitest';

import { desktopSessionForFile } from './desktopSession';

const session = desktopSessionForFile('stalled');

describe('a stalled credential store', () => {
  it('leaves the window answering other calls while a key read is pending, then fails the read clearly', async () => {
    // The editor's own start-up work is over, so the page answers at once while the read is pending.
    await session.run("while (document.documentElement.dataset.editorReady !== 'true') await new Promise((r) => setTimeout(r, 50));");
    const result = await session.run<{
      answers: Array<{ name: string; readSettled: boolean }>;
      title: boolean;
      outcome: { settled: string; reason: unknown };
    }>(`
      const host = window.orivexHost;
      let readSettled = false;
      const read = host.credentials.get('orivex-e2e', 'tour-owner').then(
        (value) => ({ settled: 'resolved', reason: value }),
        (reason) => ({ settled: 'rejected', reason }),
      ).finally(() => { readSettled = true; });
      // Five calls at once and a title: each is answered while the read still waits.
      const answers = await Promise.all(
        Array.from({ length: 5 }, () => host.invoke('get_app_info').then((info) => ({ name: info.name, readSettled }))),
      );
      await host.window.setTitle('Answered while the keyring hangs');
      const title = !readSettled;
      return { answers, title, outcome: await read };
    `);
    expect(result.answers).toEqual(Array.from({ length: 5 }, () => ({ name: 'Orivex Studio', readSettled: false })));
    expect(result.title).toBe(true);
    expect(result.outcome).toEqual({
      settled: 'rejected',
      reason: 'The system credential store did not answer within 4 seconds',
    });

    // Writes and deletes give up the same way, one after another, and the window is still there.
    const later = await session.run<string[]>(`
      const store = window.orivexHost.credentials;
      const reasons = [];
      for (const call of [() => store.set('orivex-e2e', 'tour-owner', 'k'), () => store.delete('orivex-e2e', 'tour-owner')]) {
        reasons.push(await call().then(() => 'resolved', (reason) => reason));
      }
      return reasons;
    `);
    expect(later).toEqual([
      'The system credential store did not answer within 4 seconds',
      'The system credential store did not answer within 4 seconds',
    ]);
    expect(await session.run<string>("return (await window.orivexHost.invoke('get_app_info')).name;")).toBe('Orivex Studio');
  });
});
