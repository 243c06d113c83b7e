// The studio window under load: many overlapping bridge calls, exports with archives and page reloads
// while replies are still on their way. Replies to a page that has gone must go nowhere, never crash
// the program, and the reloaded page must find the host answering as before.

import { existsSync, mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

import { desktopSessionForFile } from './desktopSession';

const session = desktopSessionForFile();

// Starts a burst of calls in the page without waiting for them; `reload` then replaces the page at once.
const burst = `
  const [outDir, round, reload] = args;
  const host = window.orivexHost;
  let bytes = '';
  for (let i = 0; i < 256 * 1024; i++) bytes += String.fromCharCode((i * 31 + round) & 255);
  const picture = btoa(bytes);
  const calls = [];
  for (let i = 0; i < 40; i++) calls.push(host.invoke('get_app_info'));
  for (let i = 0; i < 4; i++) calls.push(host.invoke('list_projects'));
  for (let i = 0; i < 3; i++) {
    calls.push(host.invoke('export_project_package', { request: {
      destinationDir: outDir + '/round-' + round + '-' + i,
      projectFileName: 'project.json',
      projectContents: '{}',
      playerHtml: '<!doctype html><title>tour</title>',
      assets: [{ fileName: 'pano-' + i + '.jpg', base64Contents: picture }],
      createZip: true,
    } }));
  }
  calls.push(host.credentials.get('orivex-e2e', 'stress'));
  calls.push(host.updater.check());
  calls.push(host.invoke('prepare_tour_preview_dir'));
  calls.push(host.window.setTitle('Round ' + round));
  if (reload) {
    setTimeout(() => location.reload(), 0);
    return calls.length;
  }
  const settled = await Promise.allSettled(calls);
  return settled.map((s) => s.status === 'fulfilled' ? 'ok' : String(s.reason));
`;

describe('the studio window under load', () => {
  it('answers overlapping calls, exports and reloads, and keeps answering afterwards', async () => {
    const outDir = join(session.home, 'Exports');
    mkdirSync(outDir, { recursive: true });

    for (let round = 0; round < 8; round++) {
      const started = await session.run<number>(burst, outDir, round, true);
      expect(started).toBe(51);
      // The page reloads while the host is still answering the burst.
      await new Promise((r) => setTimeout(r, 300));
      await session.waitForStartPage();
    }

    // A last burst runs to its end on a page that stays: every call is answered, in full.
    const outcomes = await session.run<string[]>(burst, outDir, 99, false);
    expect(outcomes).toHaveLength(51);
    const refusals = outcomes.filter((o) => o !== 'ok');
    // Only the update check may fail here (this build has no update key); nothing else.
    expect(refusals).toEqual(['No update public key is set in this build']);
    for (let i = 0; i < 3; i++) {
      expect(readdirSync(join(outDir, `round-99-${i}`, 'assets'))).toEqual([`pano-${i}.jpg`]);
      expect(existsSync(join(outDir, `round-99-${i}.zip`))).toBe(true);
    }
    expect(await session.run<string>("return (await window.orivexHost.invoke('get_app_info')).name;")).toBe('Orivex Studio');
  });
});
