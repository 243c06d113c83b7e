// A served tour opened in Chromium on the emulated WebXR device, with the page's clock installed so a
// test runs timed motion on instead of waiting for it, and readers of the device's state.

import { expect } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { installXrEmulation, type XrEmulationControl, type XrEmulationOptions } from './xrEmulation.ts';

type XrWindow = Window & { __xrEmulation: XrEmulationControl };

export async function openXrTour(context: BrowserContext, url: string, xr: XrEmulationOptions): Promise<Page> {
  const page = await context.newPage();
  await page.addInitScript(() => window.localStorage.setItem('vrTourLookHintSeen', '1'));
  await page.addInitScript(installXrEmulation, xr);
  page.on('pageerror', (error) => console.error('page error:', error.message));
  page.on('console', (message) => { if (message.type() === 'error') console.error('console:', message.text()); });
  await page.clock.install();
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('loading')?.hidden === true, undefined, { timeout: 60_000 });
  return page;
}

/** Reads the emulated device's state in the page. */
export const xr = <T>(page: Page, read: (control: XrEmulationControl) => T) =>
  page.evaluate((source) => new Function('control', `return (${source})(control)`)((window as unknown as XrWindow).__xrEmulation), read.toString()) as Promise<T>;

/** Waits until the device has drawn `count` more frames. */
export async function frames(page: Page, count: number): Promise<void> {
  const start = await xr(page, (control) => control.frames());
  await expect.poll(() => xr(page, (control) => control.frames()), { timeout: 30_000 }).toBeGreaterThanOrEqual(start + count);
}
