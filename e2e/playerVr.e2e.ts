// VR mode of the generated player in headless Chromium against `orivex-studio serve`: a headset
// session on the emulated WebXR device (controller pointing, select, comfort fade, arrival title,
// leaving), and the simulated stereo view a refused session falls back to (gaze reticles, click).

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, removeFolder, serveFolder, writeFixturePackage, type Browser, type RunningServer } from './playerPackage.ts';
import { saveScreenshot } from './playerScreens.ts';
import { animationsSettled } from './chromium.ts';
import type { XrEmulationControl, XrEmulationOptions } from './xrEmulation.ts';
import { frames, openXrTour, xr } from './xrTour.ts';

const VIEWPORT = { width: 900, height: 480 };

let packageDir = '';
let server: RunningServer;
let browser: Browser;

type Rgb = [number, number, number];
type XrWindow = Window & { __xrEmulation: XrEmulationControl };

const openTour = (options: XrEmulationOptions) => openXrTour(browser.context, server.url, options);

const dark = ([r, g, b]: Rgb) => Math.max(r, g, b) < 30;

beforeAll(async () => {
  packageDir = writeFixturePackage({ width: 1024 }).dir;
  server = await serveFolder(packageDir);
  browser = await launchChromium(VIEWPORT);
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
  if (packageDir) removeFolder(packageDir);
});

describe('VR in a headset', () => {
  it('enters, points a controller at a scene link, selects it through a fade to the arrival title, and leaves', async () => {
    const page = await openTour({});
    expect(await page.locator('#enterVr').getAttribute('aria-label')).toBe('Enter VR');
    await page.locator('#enterVr').click();
    await expect.poll(() => xr(page, (control) => control.running())).toBe(true);
    const request = (await xr(page, (control) => control.requests))[0]!;
    expect(request.mode).toBe('immersive-vr');
    expect(request.init).toMatchObject({ optionalFeatures: ['dom-overlay'] });
    await expect.poll(() => page.locator('#tour').getAttribute('class')).toContain('vr-active');
    expect(await page.locator('#enterVr').getAttribute('aria-label')).toBe('Exit VR');
    expect(await page.locator('#overlay').isVisible()).toBe(false);

    // Look toward the hall link (east, 10° down; the title will float at yaw 70, clear of the east
    // landmark and the grid) and aim the right controller at the link.
    await page.evaluate(() => {
      const control = (window as unknown as XrWindow).__xrEmulation;
      control.head(70, -5);
      control.controller(1, 90, -8);
    });
    await frames(page, 20);
    await page.clock.fastForward(700); // the entrance pop of the markers runs in time, not frames
    await frames(page, 5);
    await saveScreenshot(page, 'vr-headset-pointing');

    // Below the eye centres (clear of the marker), then a column 10…16° above the head where the
    // arrival title floats.
    const titleRows = [10, 11, 12, 13, 14, 15, 16].map((deg) => 0.5 - Math.tan((deg * Math.PI) / 180) / 2);
    const points: Array<[number, number]> = [[0.2, 0.62], [0.7, 0.62], ...titleRows.map((y): [number, number] => [0.25, y])];
    await page.evaluate((watched) => (window as unknown as XrWindow).__xrEmulation.watch(watched), points);
    await frames(page, 3);
    const before = await xr(page, (control) => control.samples());
    expect(before.every((frame) => !dark(frame[0]!) && !dark(frame[1]!))).toBe(true);
    const background = before.at(-1)!.slice(2);
    /** How many title points are drawn at most half as bright as the picture behind them. */
    const dimmedTitlePoints = (frame: Rgb[]) => frame.slice(2).filter((rgb, i) => Math.max(...rgb) < 0.5 * Math.max(...background[i]!)).length;

    await page.evaluate(() => (window as unknown as XrWindow).__xrEmulation.select(1));
    await expect.poll(() => page.locator('#sceneName').textContent(), { timeout: 30_000 }).toBe('Hall');
    // Back from black, with the title card up.
    await expect
      .poll(async () => {
        const samples = await xr(page, (control) => control.samples());
        const last = samples.at(-1)!;
        return !dark(last[0]!) && dimmedTitlePoints(last) >= 2;
      }, { timeout: 30_000 })
      .toBe(true);
    const during = await xr(page, (control) => control.samples());
    const firstBlack = during.findIndex((frame) => dark(frame[0]!) && dark(frame[1]!));
    expect(firstBlack, 'both eyes dip to black').toBeGreaterThan(0);
    expect(during.slice(firstBlack).some((frame) => !dark(frame[0]!) && !dark(frame[1]!)), 'and come back').toBe(true);
    await saveScreenshot(page, 'vr-headset-arrival');

    await page.locator('#enterVr').click();
    await expect.poll(() => xr(page, (control) => control.running())).toBe(false);
    await expect.poll(() => page.locator('#tour').getAttribute('class')).not.toContain('vr-active');
    expect(await page.locator('#enterVr').getAttribute('aria-label')).toBe('Enter VR');
    await page.close();
  });

  it('leaves VR when the headset ends the session itself', async () => {
    const page = await openTour({});
    await page.locator('#enterVr').click();
    await expect.poll(() => xr(page, (control) => control.running())).toBe(true);
    await expect.poll(() => page.locator('#tour').getAttribute('class')).toContain('vr-active');
    await page.evaluate(() => (window as unknown as XrWindow).__xrEmulation.exit());
    await expect.poll(() => page.locator('#tour').getAttribute('class')).not.toContain('vr-active');
    expect(await page.locator('#enterVr').getAttribute('aria-label')).toBe('Enter VR');
    await page.close();
  });
});

describe('simulated stereo', () => {
  it('falls back from a refused session, selects what the reticle rests on with a click, and leaves', async () => {
    const page = await openTour({ refuse: true });
    await page.locator('#enterVr').click();
    await expect.poll(() => page.locator('#desktopVrReticles').isVisible()).toBe(true);
    expect((await xr(page, (control) => control.requests)).map((r) => r.mode)).toEqual(['immersive-vr']);
    expect(await xr(page, (control) => control.running())).toBe(false);
    await expect.poll(() => page.locator('#tour').getAttribute('class')).toContain('vr-active');
    expect(await page.locator('.stereo-reticle.targeted').count()).toBe(0);

    await page.evaluate(() =>
      (window as unknown as { __vrSyncViewHooks: { setView(v: object): void } }).__vrSyncViewHooks.setView({ yaw: 90, pitch: -10 }),
    );
    await expect.poll(() => page.locator('.stereo-reticle.targeted').count(), { timeout: 20_000 }).toBe(2);
    await page.clock.fastForward(600);
    await animationsSettled(page);
    await saveScreenshot(page, 'vr-stereo-gaze');

    // A click anywhere in the right eye selects the gaze target (here above the dock, whose tiles,
    // floating low ahead, take the clicks that land on them).
    await page.mouse.click(VIEWPORT.width * 0.8, VIEWPORT.height * 0.3);
    await expect.poll(() => page.locator('#sceneName').textContent(), { timeout: 30_000 }).toBe('Hall');
    await page.clock.fastForward(900);
    await animationsSettled(page);
    await saveScreenshot(page, 'vr-stereo-arrival');

    await page.locator('#enterVr').click();
    await expect.poll(() => page.locator('#desktopVrReticles').isVisible()).toBe(false);
    expect(await page.locator('#tour').getAttribute('class')).not.toContain('vr-active');
    await page.close();
  });

  it('shows the tour full screen and returns to the flat view when full screen ends', async () => {
    const page = await openTour({ refuse: true });
    await page.locator('#enterVr').click();
    await expect.poll(() => page.evaluate(() => document.fullscreenElement?.id ?? null)).toBe('tour');
    await expect.poll(() => page.locator('#tour').getAttribute('class')).toContain('vr-active');
    await page.evaluate(() => document.exitFullscreen());
    await expect.poll(() => page.locator('#tour').getAttribute('class')).not.toContain('vr-active');
    expect(await page.locator('#desktopVrReticles').isVisible()).toBe(false);
    expect(await page.locator('#enterVr').getAttribute('aria-label')).toBe('Enter VR');
    await page.close();
  });
});
