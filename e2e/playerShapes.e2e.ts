// Floor markers, highlights, landmarks and wall video of the generated player on a flat page in
// headless Chromium against `orivex-studio serve`: clicking through floor rings and arrows, a highlight
// drawn across the panorama's seam that lights up under the pointer and opens on click, and a real small
// video (a committed test pattern) playing on its wall quad.

import { copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import jpeg from 'jpeg-js';
import type { Page } from 'playwright-core';
import type { Hotspot } from '../document/index.ts';
import { FLOOR_ARROW_FLOW_MS } from '../player/present/shapeGeometry.ts';
import { fixtureTour, launchChromium, removeFolder, serveFolder, writeFixturePackage, type Browser, type RunningServer } from './playerPackage.ts';
import { saveScreenshot } from './playerScreens.ts';
import { animationsSettled, nextFrames } from './chromium.ts';

const VIEWPORT = { width: 700, height: 480 };

let packageDir = '';
let server: RunningServer;
let browser: Browser;

const SHAPES: Hotspot[] = [
  { id: 'ring', type: 'navigation', label: 'Step to the hall', navigationStyle: 'move', position: { yaw: 0, pitch: -30 }, targetSceneId: 'scene-hall', transitionEffect: 'none' },
  { id: 'arrow', type: 'navigation', label: 'Garden', navigationStyle: 'arrow', labelMode: 'always', iconColor: '#22c55e', position: { yaw: 35, pitch: -25 }, targetSceneId: 'scene-garden', transitionEffect: 'none' },
  { id: 'pointer', type: 'navigation', label: 'Onward', navigationStyle: 'pointer', iconColor: '#f97316', position: { yaw: -35, pitch: -5 }, targetSceneId: 'scene-hall', transitionEffect: 'none' },
  {
    id: 'seam',
    type: 'info',
    label: 'Behind you',
    title: 'Across the seam',
    description: 'A highlight drawn over yaw ±180°.',
    iconColor: '#18181b',
    position: { yaw: 180, pitch: 0 },
    polygon: [{ yaw: 170, pitch: -10 }, { yaw: -170, pitch: -10 }, { yaw: -170, pitch: 10 }, { yaw: 170, pitch: 10 }],
  },
  { id: 'landmark', type: 'info', label: 'Fountain', position: { yaw: -90, pitch: 0 }, callout: { subtitle: 'Since 1901', poleHeight: 60 }, description: 'Water.' },
  { id: 'empty-landmark', type: 'info', label: 'Just a sign', position: { yaw: -120, pitch: 0 }, callout: {} },
  { id: 'wall-video', type: 'video', label: 'Clip', onWall: true, autoplay: true, loop: true, muted: true, assetId: 'asset-clip', iconSize: 72, position: { yaw: 90, pitch: 20 } },
] as unknown as Hotspot[];

function shapesTour() {
  const tour = fixtureTour();
  tour.assets.push({ id: 'asset-clip', name: 'clip.webm', kind: 'video', relativePath: 'assets/clip.webm', mimeType: 'video/webm' } as (typeof tour.assets)[number]);
  tour.scenes[0]!.hotspots = SHAPES;
  return tour;
}

async function openTour(): Promise<Page> {
  const page = await browser.context.newPage();
  await page.addInitScript(() => window.localStorage.setItem('vrTourLookHintSeen', '1'));
  page.on('pageerror', (error) => console.error('page error:', error.message));
  // The tour's clock: the test runs its timed motion on instead of waiting for it.
  await page.clock.install();
  await page.goto(server.url);
  await page.waitForFunction(() => document.getElementById('loading')?.hidden === true, undefined, { timeout: 60_000 });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return page;
}

const setView = (page: Page, view: { yaw: number; pitch: number; fov?: number }) =>
  page.evaluate((next) => (window as unknown as { __vrSyncViewHooks: { setView(v: object): void } }).__vrSyncViewHooks.setView(next), view);

/** Moves the tour's clock `ms` on (its timed motion), then waits for its CSS animations to end. */
async function settle(page: Page, ms = 600): Promise<void> {
  await page.clock.fastForward(ms);
  await animationsSettled(page);
}

/** Mean colour of a square of the page. */
async function meanColour(page: Page, x: number, y: number, half = 12): Promise<[number, number, number]> {
  const shot = jpeg.decode(await page.screenshot({ type: 'jpeg', quality: 95, clip: { x: x - half, y: y - half, width: 2 * half, height: 2 * half } }), { useTArray: true });
  const sum = [0, 0, 0];
  for (let i = 0; i < shot.data.length; i += 4) for (let c = 0; c < 3; c++) sum[c]! += shot.data[i + c]!;
  const n = shot.data.length / 4;
  return [sum[0]! / n, sum[1]! / n, sum[2]! / n];
}

/** How many pixels of a page box match a colour test. */
async function countPixels(page: Page, box: { x: number; y: number; width: number; height: number }, test: (rgb: number[]) => boolean): Promise<number> {
  const shot = jpeg.decode(await page.screenshot({ type: 'jpeg', quality: 95, clip: box }), { useTArray: true });
  let count = 0;
  for (let i = 0; i < shot.data.length; i += 4) if (test([shot.data[i]!, shot.data[i + 1]!, shot.data[i + 2]!])) count += 1;
  return count;
}

beforeAll(async () => {
  packageDir = writeFixturePackage({ width: 1024, tour: shapesTour() }).dir;
  // A 4 s test pattern, 320×180 at 15 frames a second (made once with ffmpeg's testsrc and libvpx).
  copyFileSync(join(import.meta.dirname, 'fixtures', 'wall-clip.webm'), join(packageDir, 'assets', 'clip.webm'));
  server = await serveFolder(packageDir);
  browser = await launchChromium(VIEWPORT);
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
  if (packageDir) removeFolder(packageDir);
});

describe('floor markers', () => {
  it('draws a floor ring, a flowing floor arrow and a standing arrow, and a click on the ring moves on', async () => {
    const page = await openTour();
    await setView(page, { yaw: 0, pitch: -20, fov: 90 });
    await settle(page);
    const ring = page.locator('[data-hotspot-id="ring"]');
    await expect.poll(() => ring.getAttribute('class')).toContain('viewer-hotspot-floor');
    expect(await ring.getAttribute('aria-label')).toBe('Move to: Step to the hall');
    expect(await page.locator('[data-hotspot-id="arrow"]').getAttribute('aria-label')).toBe('Go to: Garden');
    expect(await page.locator('[data-hotspot-id="arrow"] .viewer-hotspot-arrow-label').textContent()).toBe('Garden');
    expect(await page.locator('[data-hotspot-id="pointer"] svg path').count()).toBe(3);
    await saveScreenshot(page, 'shapes-floor');
    // The arrow's green chevrons are drawn in the picture under its node.
    const arrowBox = (await page.locator('[data-hotspot-id="arrow"]').boundingBox())!;
    // The chevrons flow, so how much of them shows varies from frame to frame: look across one flow.
    let green = 0;
    for (let sample = 0; sample < 6; sample += 1) {
      green = Math.max(green, await countPixels(page, arrowBox, ([r, g, b]) => g > r + 60 && g > b + 60));
      await page.clock.fastForward(FLOOR_ARROW_FLOW_MS / 6);
      await nextFrames(page);
    }
    expect(green).toBeGreaterThan(40);
    await ring.click();
    await expect.poll(() => page.locator('#sceneName').textContent(), { timeout: 30_000 }).toBe('Hall');
    await page.close();
  });

  it('follows a floor arrow by its node', async () => {
    const page = await openTour();
    await setView(page, { yaw: 35, pitch: -20, fov: 90 });
    await settle(page);
    await page.locator('[data-hotspot-id="arrow"]').click();
    await expect.poll(() => page.locator('#sceneName').textContent(), { timeout: 30_000 }).toBe('Garden');
    await page.close();
  });
});

describe('highlights and landmarks', () => {
  it('outlines a highlight across the seam in amber, lights it under the pointer and opens it on click', async () => {
    const page = await openTour();
    await setView(page, { yaw: 180, pitch: 0, fov: 75 });
    await settle(page);
    const centre = { x: VIEWPORT.width / 2, y: VIEWPORT.height / 2 };
    // Resting: a faint amber fill over the picture (near-black is drawn amber).
    const away = { x: 60, y: 60 };
    await page.mouse.move(away.x, away.y);
    await settle(page, 400);
    const rest = await meanColour(page, centre.x + 30, centre.y + 30);
    await saveScreenshot(page, 'shapes-highlight-rest');
    await page.mouse.move(centre.x + 30, centre.y + 30);
    await expect.poll(() => page.locator('#stage').getAttribute('class')).toContain('over-highlight');
    await expect.poll(() => page.locator('[data-hotspot-id="seam"]').getAttribute('class')).toContain('hovered');
    await settle(page, 500);
    const lit = await meanColour(page, centre.x + 30, centre.y + 30);
    await saveScreenshot(page, 'shapes-highlight-hover');
    // Amber: more red than blue, and stronger once lit.
    expect(lit[0] - lit[2]).toBeGreaterThan(rest[0] - rest[2] + 20);
    // Outside the shape, at yaw 160, nothing is under the pointer.
    await page.mouse.move(centre.x - 200, centre.y);
    await expect.poll(() => page.locator('#stage').getAttribute('class')).not.toContain('over-highlight');
    await page.mouse.click(centre.x + 30, centre.y + 30);
    await expect.poll(() => page.locator('#message.visible .message-title').textContent(), { timeout: 10_000 }).toBe('Across the seam');
    await page.close();
  });

  it('shows landmark signs; one without content does nothing on click, one with content opens its panel', async () => {
    const page = await openTour();
    await setView(page, { yaw: -105, pitch: 10, fov: 75 });
    await settle(page);
    const sign = page.locator('[data-hotspot-id="landmark"]');
    expect(await sign.getAttribute('aria-label')).toBe('Fountain, Since 1901');
    expect(await sign.locator('strong').textContent()).toBe('Fountain');
    const empty = page.locator('[data-hotspot-id="empty-landmark"]');
    expect(await empty.getAttribute('class')).toContain('static');
    await saveScreenshot(page, 'shapes-landmarks');
    await empty.click();
    await settle(page, 400);
    expect(await page.locator('#message.visible').count()).toBe(0);
    // An info point's panel opens as soon as the pointer reaches it (then covering the sign itself).
    const box = (await sign.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await expect.poll(() => page.locator('#message.visible').count()).toBe(1);
    expect(await page.locator('#message.visible .message-title').textContent()).toBe('Fountain');
    await page.close();
  });
});

describe('in simulated stereo', () => {
  it('points the reticle at a highlight across the seam and opens it with a click', async () => {
    const page = await openTour();
    await page.evaluate(() => Object.defineProperty(navigator, 'xr', { value: undefined, configurable: true }));
    await page.locator('#enterVr').click();
    await expect.poll(() => page.locator('#tour').getAttribute('class')).toContain('vr-active');
    await setView(page, { yaw: 179, pitch: 2, fov: 75 });
    await expect.poll(() => page.locator('.stereo-reticle.targeted').count(), { timeout: 20_000 }).toBe(2);
    await settle(page, 500);
    await saveScreenshot(page, 'shapes-stereo-highlight');
    // The name label floats just above the highlight in each eye (a white pill).
    for (const x of [VIEWPORT.width * 0.25, VIEWPORT.width * 0.75]) {
      const white = await countPixels(page, { x: x - 50, y: VIEWPORT.height * 0.35, width: 100, height: 24 }, (rgb) => Math.min(...rgb) > 235);
      expect(white).toBeGreaterThan(60);
    }
    // In VR the highlight opens the in-world card, its dark glass beside the reticle in both eyes, not
    // the page's panel.
    const glassIn = (x: number) => countPixels(page, { x: x - 100, y: VIEWPORT.height * 0.5 - 16, width: 200, height: 32 }, (rgb) => Math.max(...rgb) < 45);
    const eyes = async () => [await glassIn(VIEWPORT.width * 0.25), await glassIn(VIEWPORT.width * 0.75)];
    expect(Math.max(...(await eyes()))).toBeLessThan(500);
    await page.mouse.click(VIEWPORT.width * 0.25, VIEWPORT.height * 0.6);
    await expect.poll(async () => Math.min(...(await eyes())), { timeout: 20_000 }).toBeGreaterThan(2000);
    await saveScreenshot(page, 'shapes-stereo-highlight-card');
    expect(await page.locator('#message').isVisible()).toBe(false);
    await page.close();
  });
});

describe('wall video', () => {
  it('plays on its quad, and a click pauses it', async () => {
    const page = await openTour();
    await setView(page, { yaw: 90, pitch: 20, fov: 75 });
    const centre = { x: VIEWPORT.width / 2, y: VIEWPORT.height / 2 };
    const frames: Array<[number, number, number]> = [];
    await expect
      .poll(async () => {
        frames.push(await meanColour(page, centre.x, centre.y, 30));
        const [a, b] = frames.slice(-2);
        return frames.length > 1 && Math.abs(a![0] - b![0]) + Math.abs(a![1] - b![1]) + Math.abs(a![2] - b![2]) > 3;
      }, { timeout: 30_000, interval: 700 })
      .toBe(true);
    await saveScreenshot(page, 'shapes-wall-video');
    await page.mouse.click(centre.x, centre.y);
    await page.waitForTimeout(500);
    const still = [await meanColour(page, centre.x, centre.y, 30)];
    await page.waitForTimeout(700);
    still.push(await meanColour(page, centre.x, centre.y, 30));
    expect(Math.abs(still[0]![0] - still[1]![0]) + Math.abs(still[0]![1] - still[1]![1])).toBeLessThan(2);
    await page.close();
  });
});
