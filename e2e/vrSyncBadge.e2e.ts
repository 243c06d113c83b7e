// The VR Sync status badge of an exported tour, with a stand-in plug-in folder next to it whose start
// waits forever or fails, as the address asks.

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, removeFolder, serveFolder, writeFixturePackage, type Browser, type RunningServer } from './playerPackage.ts';

const STAND_IN_PLUGIN = `
const start = new URLSearchParams(window.location.search).get('start');
const settle = () => (start === 'fails' ? Promise.reject(new Error('no connection')) : new Promise(() => {}));
export const VRSync = { init: settle, startHost: settle, joinViewer: settle };
`;

let packageDir = '';
let server: RunningServer;
let browser: Browser;

beforeAll(async () => {
  packageDir = writeFixturePackage({ width: 512, generator: { includeVrSync: true } }).dir;
  mkdirSync(join(packageDir, 'vr-sync-plugin', 'src'), { recursive: true });
  writeFileSync(join(packageDir, 'vr-sync-plugin', 'src', 'index.js'), STAND_IN_PLUGIN);
  writeFileSync(join(packageDir, 'vr-sync-plugin', 'src', 'firebase-config.js'), 'export const firebaseConfig = {};\n');
  server = await serveFolder(packageDir);
  browser = await launchChromium({ width: 700, height: 480 });
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
  if (packageDir) removeFolder(packageDir);
});

describe('the VR Sync badge', () => {
  it.each([
    ['?vrsync=host&start=waits', 'VR Sync: starting host...'],
    ['?vrsync=viewer&session=room-7&start=waits', 'VR Sync: joining room-7...'],
    ['?vrsync=viewer&start=waits', 'VR Sync: joining ...'],
  ])('says what is starting while the plug-in starts (%s)', async (query, text) => {
    const page = await browser.context.newPage();
    await page.goto(server.url + query);
    const badge = page.locator('body > div[style*="99999"]');
    await expect.poll(() => badge.count(), { timeout: 20_000 }).toBe(1);
    expect(await badge.textContent()).toBe(text);
    await page.close();
  });

  it('leaves no empty badge when the plug-in cannot start', async () => {
    const page = await browser.context.newPage();
    const errors: string[] = [];
    page.on('console', (message) => {
      if (message.type() === 'error') errors.push(message.text());
    });
    await page.goto(server.url + '?vrsync=host&start=fails');
    await expect.poll(() => errors.some((text) => text.startsWith('VR Sync could not start')), { timeout: 20_000 }).toBe(true);
    expect(await page.locator('body > div[style*="99999"]').count()).toBe(0);
    expect(await page.locator('#sceneName').textContent()).toBe('Lobby');
    await page.close();
  });
});
