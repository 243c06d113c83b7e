// What a visitor meets in a built tour, in headless Chromium against `orivex-studio serve`: a wall video
// hovered before a scene change, panels opened by hover that close for good, wall videos after VR, the
// sound of a wall video the browser first refused, the loading cover during a fade, keys in an open
// panel, keyboard focus on every marker, a phone's layout, the markers' entrance motion and the small
// accessibility points.

import { copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import jpeg from 'jpeg-js';
import type { Page } from 'playwright-core';
import type { Hotspot, TourAsset } from '../document/index.ts';
import { fixtureTour, launchChromium, removeFolder, ROOT, serveFolder, writeFixturePackage, type Browser, type RunningServer } from './playerPackage.ts';
import { saveScreenshot } from './playerScreens.ts';

const VIEWPORT = { width: 800, height: 560 };
const PHONE = { width: 390, height: 844 };
const FIXTURES = join(ROOT, 'e2e', 'fixtures');

const asset = (id: string, kind: TourAsset['kind'], file: string, mimeType: string): TourAsset => ({ id, name: file, kind, relativePath: `assets/${file}`, mimeType });
const at = (yaw: number, pitch: number) => ({ yaw, pitch });
const LONG_TEXT = Array.from({ length: 40 }, (_, line) => `Line ${line + 1} of the visitor notes.`).join('\n\n');

const LOBBY: Hotspot[] = [
  { id: 'wall-video', type: 'video', label: 'Clip', onWall: true, autoplay: true, loop: true, assetId: 'asset-clip', iconSize: 72, position: at(90, 20) },
  { id: 'to-hall', type: 'navigation', label: 'To the hall', position: at(90, -12), targetSceneId: 'scene-hall', transitionEffect: 'none', previewOnHover: false },
  { id: 'reception', type: 'info', label: 'Reception', title: 'Reception desk', description: 'Open every day.', position: at(0, 0) },
  { id: 'notes', type: 'info', label: 'Notes', title: 'Visitor notes', description: LONG_TEXT, position: at(180, 0) },
  { id: 'ring', type: 'navigation', label: 'Step to the hall', navigationStyle: 'move', position: at(-60, -32), targetSceneId: 'scene-hall', transitionEffect: 'none' },
  { id: 'arrow', type: 'navigation', label: 'Garden', navigationStyle: 'arrow', labelMode: 'always', position: at(-100, -25), targetSceneId: 'scene-garden', transitionEffect: 'none' },
  { id: 'pointer', type: 'navigation', label: 'Onward', navigationStyle: 'pointer', labelMode: 'always', position: at(-140, -5), targetSceneId: 'scene-hall', transitionEffect: 'none' },
  { id: 'landmark', type: 'info', label: 'The old fountain of the market square', position: at(130, -5), callout: { subtitle: 'Since 1901', poleHeight: 40 }, description: 'Water.' },
  { id: 'glow', type: 'info', description: 'An unlabelled highlight.', position: at(-20, -40), polygon: [at(-28, -45), at(-12, -45), at(-12, -35), at(-28, -35)] },
  { id: 'small', type: 'info', label: 'Small', title: 'A small marker', iconSize: 24, position: at(-30, 10) },
  { id: 'doc', type: 'document', label: 'Manual', position: at(20, 25), assetId: 'asset-document' },
  { id: 'tv', type: 'object', label: 'Television', position: at(40, 25), assetId: 'asset-object' },
  { id: 'to-garden', type: 'navigation', label: 'Fade to the garden', position: at(-20, 15), targetSceneId: 'scene-garden', transitionEffect: 'fade', transitionSpeedMs: 400, previewOnHover: false },
] as unknown as Hotspot[];

let packageDir = '';
let server: RunningServer;
let browser: Browser;

function visitorTour() {
  const tour = fixtureTour();
  tour.assets.push(
    asset('asset-clip', 'video', 'clip.webm', 'video/webm'),
    asset('asset-document', 'document', 'manual.pdf', 'application/pdf'),
    asset('asset-object', 'object', 'tv.glb', 'model/gltf-binary'),
  );
  tour.scenes[0]!.hotspots = LOBBY;
  return tour;
}

interface OpenedTour {
  page: Page;
  errors: string[];
  /** Addresses the page asked for that answered 404. */
  missing: string[];
}

/** Opens the tour; wall videos the page plays are kept in `window.__videos` for the checks. */
async function openTour(on: Browser = browser, setUp?: (page: Page) => Promise<void>): Promise<OpenedTour> {
  const page = await on.context.newPage();
  const errors: string[] = [];
  const missing: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('response', (response) => {
    if (response.status() === 404) missing.push(new URL(response.url()).pathname);
  });
  await page.addInitScript(() => {
    window.localStorage.setItem('vrTourLookHintSeen', '1');
    const videos: HTMLMediaElement[] = [];
    (window as unknown as { __videos: HTMLMediaElement[] }).__videos = videos;
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
      if (this instanceof HTMLVideoElement && !videos.includes(this)) videos.push(this);
      return play.call(this);
    };
  });
  await setUp?.(page);
  // Not the load event: it also waits for the linked scenes' pictures warmed once the first scene
  // shows, which a test may hold back. The first scene on screen is what is waited for below.
  await page.goto(server.url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => document.getElementById('loading')?.hidden === true, undefined, { timeout: 60_000 });
  await frames(page);
  return { page, errors, missing };
}

const frames = (page: Page, count = 2) =>
  page.evaluate((n) => new Promise<void>((done) => {
    const step = (left: number) => (left === 0 ? done() : requestAnimationFrame(() => step(left - 1)));
    step(n);
  }), count);

const setView = async (page: Page, view: { yaw: number; pitch: number; fov?: number }) => {
  await page.evaluate((next) => (window as unknown as { __vrSyncViewHooks: { setView(v: object): void } }).__vrSyncViewHooks.setView(next), view);
  await frames(page, 3);
};
const getView = (page: Page) => page.evaluate(() => (window as unknown as { __vrSyncViewHooks: { getView(): { yaw: number; pitch: number } } }).__vrSyncViewHooks.getView());

const node = (page: Page, id: string) => page.locator(`[data-hotspot-id="${id}"]`);
const panelOpen = (page: Page) => page.locator('#message.visible').count();

async function centreOf(page: Page, id: string): Promise<{ x: number; y: number }> {
  const box = (await node(page, id).boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

type Box = { x: number; y: number; width: number; height: number };
const overlaps = (a: Box, b: Box) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

/** How many pixels of a page box match a colour test. */
async function countPixels(page: Page, box: Box, test: (rgb: number[]) => boolean): Promise<number> {
  const shot = jpeg.decode(await page.screenshot({ type: 'jpeg', quality: 95, clip: box }), { useTArray: true });
  let count = 0;
  for (let i = 0; i < shot.data.length; i += 4) if (test([shot.data[i]!, shot.data[i + 1]!, shot.data[i + 2]!])) count += 1;
  return count;
}

/** Whether the picture in a box changes between two looks a little apart (a video playing there). */
async function moving(page: Page, box: Box): Promise<boolean> {
  const shots: Buffer[] = [];
  for (let look = 0; look < 6; look += 1) {
    shots.push(await page.screenshot({ type: 'jpeg', quality: 90, clip: box }));
    if (shots.length > 1 && !shots.at(-1)!.equals(shots.at(-2)!)) return true;
    await frames(page, 8);
  }
  return false;
}

beforeAll(async () => {
  packageDir = writeFixturePackage({ width: 1024, tour: visitorTour() }).dir;
  copyFileSync(join(FIXTURES, 'wall-clip.webm'), join(packageDir, 'assets', 'clip.webm'));
  copyFileSync(join(FIXTURES, 'shared-mime-info.pdf'), join(packageDir, 'assets', 'manual.pdf'));
  copyFileSync(join(ROOT, 'document', 'sample', 'qled-tv-exploded.glb'), join(packageDir, 'assets', 'tv.glb'));
  server = await serveFolder(packageDir);
  // Sound needs a visitor's gesture, as in a browser out of the box.
  browser = await launchChromium(VIEWPORT, ['--autoplay-policy=document-user-activation-required']);
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
  if (packageDir) removeFolder(packageDir);
});

describe('a wall video', () => {
  it('hovered and left, lets the next scene replace every marker of this one', async () => {
    const { page, errors } = await openTour();
    await setView(page, { yaw: 90, pitch: 10, fov: 75 });
    // On the picture, beside the video's own keyboard node in its middle.
    const videoAt = { x: VIEWPORT.width / 2 + 70, y: VIEWPORT.height / 2 - 60 };
    await page.mouse.move(videoAt.x, videoAt.y);
    await expect.poll(() => page.locator('#stage').getAttribute('class')).toContain('over-highlight');
    await page.mouse.move(30, 160);
    await expect.poll(() => page.locator('#stage').getAttribute('class')).not.toContain('over-highlight');
    await setView(page, { yaw: 90, pitch: -12, fov: 75 });
    await node(page, 'to-hall').click();
    await expect.poll(() => page.locator('#sceneName').textContent(), { timeout: 30_000 }).toBe('Hall');
    await frames(page, 4);
    const ids = await page.locator('#overlay [data-hotspot-id]').evaluateAll((nodes) => nodes.map((n) => (n as HTMLElement).dataset.hotspotId));
    expect(ids).toEqual(['hotspot-back']);
    expect(await page.evaluate(() => (window as unknown as { __videos: HTMLVideoElement[] }).__videos.every((video) => video.paused))).toBe(true);
    await saveScreenshot(page, 'visitor-scene-after-wall-video');
    expect(errors).toEqual([]);
    await page.close();
  });

  it('shows again and keeps playing after leaving the side-by-side VR view', async () => {
    const { page } = await openTour();
    await page.evaluate(() => Object.defineProperty(navigator, 'xr', { value: undefined, configurable: true }));
    await setView(page, { yaw: -90, pitch: 0, fov: 75 });
    await page.locator('#enterVr').click();
    await expect.poll(() => page.locator('#tour').getAttribute('class')).toContain('vr-active');
    await frames(page, 10);
    await page.locator('#enterVr').click();
    await expect.poll(() => page.locator('#tour').getAttribute('class')).not.toContain('vr-active');
    await setView(page, { yaw: 90, pitch: 20, fov: 75 });
    await frames(page, 10);
    const box = { x: VIEWPORT.width / 2 - 40, y: VIEWPORT.height / 2 - 25, width: 80, height: 50 };
    expect(await moving(page, box)).toBe(true);
    await page.close();
  });

  it('gets its sound back from a visitor who plays it after the browser refused sound', async () => {
    const { page } = await openTour();
    const video = () => page.evaluate(() => {
      const played = (window as unknown as { __videos: HTMLVideoElement[] }).__videos[0];
      return played ? { muted: played.muted, paused: played.paused } : null;
    });
    // Refused with sound, the autoplay went on muted.
    await expect.poll(video, { timeout: 20_000 }).toEqual({ muted: true, paused: false });
    await setView(page, { yaw: 90, pitch: 20, fov: 75 });
    const centre = { x: VIEWPORT.width / 2, y: VIEWPORT.height / 2 };
    await page.mouse.click(centre.x, centre.y);
    await expect.poll(video).toEqual({ muted: true, paused: true });
    await page.mouse.click(centre.x, centre.y);
    await expect.poll(video).toEqual({ muted: false, paused: false });
    await page.close();
  });
});

describe('panels opened by hover', () => {
  it('stay closed after Escape or Close until the pointer leaves the marker and comes back', async () => {
    const { page } = await openTour();
    await setView(page, { yaw: 180, pitch: 0, fov: 75 });
    const notes = await centreOf(page, 'notes');
    await page.mouse.move(notes.x, notes.y);
    await expect.poll(() => panelOpen(page)).toBe(1);
    await page.keyboard.press('Escape');
    await frames(page, 6);
    expect(await panelOpen(page)).toBe(0);
    await page.mouse.move(notes.x + 2, notes.y + 1);
    await frames(page, 4);
    expect(await panelOpen(page)).toBe(0);
    await saveScreenshot(page, 'visitor-panel-closed-over-marker');
    // Away and back: it opens again; its Close button closes it for good too.
    await page.mouse.move(20, VIEWPORT.height - 120);
    await page.mouse.move(notes.x, notes.y);
    await expect.poll(() => panelOpen(page)).toBe(1);
    await page.locator('#message .message-close').click();
    await frames(page, 6);
    expect(await panelOpen(page)).toBe(0);
    await page.close();
  });

  it('open beside the marker that opened them where there is room', async () => {
    const { page } = await openTour();
    await setView(page, { yaw: 0, pitch: 0, fov: 75 });
    const marker = (await node(page, 'reception').boundingBox())!;
    await page.mouse.move(marker.x + marker.width / 2, marker.y + marker.height / 2);
    await expect.poll(() => panelOpen(page)).toBe(1);
    await frames(page, 4);
    const panel = (await page.locator('#message').boundingBox())!;
    expect(overlaps(panel, marker)).toBe(false);
    expect(panel.y).toBeGreaterThanOrEqual(0);
    expect(panel.y + panel.height).toBeLessThanOrEqual(VIEWPORT.height);
    await page.close();
  });

  it('take the arrow keys: they scroll the panel and leave the view alone', async () => {
    const { page } = await openTour();
    await setView(page, { yaw: 180, pitch: 0, fov: 75 });
    await node(page, 'notes').click();
    await expect.poll(() => panelOpen(page)).toBe(1);
    const before = await getView(page);
    for (let press = 0; press < 4; press += 1) await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowLeft');
    await frames(page, 3);
    expect(await getView(page)).toEqual(before);
    await expect.poll(() => page.locator('#message').evaluate((element) => element.scrollTop)).toBeGreaterThan(0);
    await page.close();
  });
});

describe('the fade of a scene link', () => {
  it('lies under the loading cover while the next picture loads', async () => {
    let release: () => void = () => undefined;
    const released = new Promise<void>((done) => (release = done));
    const { page } = await openTour(browser, async (page) => {
      await page.route('**/assets/garden.jpg', async (route) => {
        await released;
        await route.continue();
      });
    });
    await setView(page, { yaw: -20, pitch: 15, fov: 75 });
    await node(page, 'to-garden').click();
    await expect.poll(() => page.locator('#loading').isVisible(), { timeout: 10_000 }).toBe(true);
    await expect.poll(() => page.locator('.scene-fade').evaluate((cover) => getComputedStyle(cover).opacity)).toBe('1');
    const middle = { x: VIEWPORT.width / 2 - 150, y: VIEWPORT.height / 2 - 60, width: 300, height: 120 };
    const lit = await countPixels(page, middle, (rgb) => Math.max(...rgb) > 60);
    await saveScreenshot(page, 'visitor-fade-loading');
    release();
    expect(lit).toBeGreaterThan(100);
    await expect.poll(() => page.locator('#sceneName').textContent(), { timeout: 30_000 }).toBe('Garden');
    await page.close();
  });
});

describe('keyboard', () => {
  it('reaches every marker, shows where the focus is and turns the view to a focused marker', async () => {
    const { page } = await openTour();
    await page.locator('#sceneMenuToggle').click();
    const cases: Array<{ id: string; view: { yaw: number; pitch: number } }> = [
      { id: 'ring', view: { yaw: -60, pitch: 0 } },
      { id: 'arrow', view: { yaw: -100, pitch: -10 } },
      { id: 'pointer', view: { yaw: -140, pitch: 0 } },
      { id: 'landmark', view: { yaw: 130, pitch: 10 } },
      { id: 'wall-video', view: { yaw: 90, pitch: 10 } },
    ];
    for (const { id, view } of cases) {
      await setView(page, { ...view, fov: 75 });
      await page.locator('#sceneMenuToggle').focus();
      let focused: string | undefined;
      for (let press = 0; press < 30 && focused !== id; press += 1) {
        await page.keyboard.press('Tab');
        focused = await page.evaluate(() => (document.activeElement as HTMLElement | null)?.dataset?.hotspotId);
      }
      expect(focused, `${id} is reached by Tab`).toBe(id);
      const ring = await node(page, id).evaluate((element) => {
        const style = getComputedStyle(element);
        return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0;
      });
      expect(ring, `${id} shows its focus`).toBe(true);
      await frames(page, 4);
      const box = (await node(page, id).boundingBox())!;
      const menu = (await page.locator('.scene-menu').boundingBox())!;
      expect(overlaps(box, menu), `${id} is clear of the scene menu`).toBe(false);
      expect(box.y).toBeGreaterThanOrEqual(0);
    }
    await saveScreenshot(page, 'visitor-focus');
    await page.keyboard.press('Enter');
    await page.close();
  });
});

describe('motion', () => {
  it('pops floor rings, arrows and landmarks in, and keeps the link preview off arrow labels', async () => {
    const { page } = await openTour();
    for (const { id, view } of [
      { id: 'ring', view: { yaw: -60, pitch: -20 } },
      { id: 'arrow', view: { yaw: -100, pitch: -10 } },
      { id: 'pointer', view: { yaw: -140, pitch: 0 } },
    ]) {
      await setView(page, { ...view, fov: 75 });
      await expect.poll(() => node(page, id).getAttribute('class')).toContain('hs-reveal-pop');
      expect(await node(page, id).evaluate((element) => getComputedStyle(element).animationName), id).toContain('hs-pop');
    }
    await setView(page, { yaw: 130, pitch: 10, fov: 75 });
    await expect.poll(() => node(page, 'landmark').getAttribute('class')).toContain('hs-reveal-pop');
    const staged = await node(page, 'landmark').evaluate((element) =>
      ['.viewer-landmark-pin', '.viewer-landmark-pole', '.viewer-landmark-card'].map((part) => {
        const style = getComputedStyle(element.querySelector(part)!);
        return style.animationName !== 'none' ? parseFloat(style.animationDelay) : null;
      }),
    );
    expect(staged.every((delay) => delay !== null)).toBe(true);
    expect(staged[0]!).toBeLessThan(staged[2]!);

    for (const [id, label, view] of [
      ['arrow', '.viewer-hotspot-arrow-label', { yaw: -100, pitch: -30 }],
      ['pointer', '.viewer-hotspot-pointer-label', { yaw: -140, pitch: -10 }],
    ] as const) {
      await setView(page, { ...view, fov: 75 });
      const centre = await centreOf(page, id);
      await page.mouse.move(centre.x, centre.y);
      await expect.poll(() => page.locator('.hotspot-preview.visible').count()).toBe(1);
      await frames(page, 20);
      const card = (await page.locator('.hotspot-preview').boundingBox())!;
      const text = (await node(page, id).locator(label).boundingBox())!;
      expect(overlaps(card, text), `the preview leaves the label of ${id} in view`).toBe(false);
      await page.mouse.move(20, VIEWPORT.height - 120);
    }
    await page.close();
  });

  it('hides the VR hover label while the visitor presses', async () => {
    const { page } = await openTour();
    await page.evaluate(() => Object.defineProperty(navigator, 'xr', { value: undefined, configurable: true }));
    await page.locator('#enterVr').click();
    await expect.poll(() => page.locator('#tour').getAttribute('class')).toContain('vr-active');
    await setView(page, { yaw: 0, pitch: 0, fov: 75 });
    await expect.poll(() => page.locator('.stereo-reticle.targeted').count(), { timeout: 20_000 }).toBe(2);
    await saveScreenshot(page, 'visitor-vr-label');
    // The label is a white pill just above the marker in each eye (over a picture with white in it too).
    const labelBox = { x: VIEWPORT.width * 0.25 - 50, y: VIEWPORT.height * 0.36, width: 100, height: VIEWPORT.height * 0.1 };
    const white = () => countPixels(page, labelBox, (rgb) => Math.min(...rgb) > 235);
    await frames(page, 30);
    const withLabel = await white();
    await page.mouse.move(VIEWPORT.width * 0.25, VIEWPORT.height * 0.7);
    await page.mouse.down();
    await frames(page, 6);
    expect(await white()).toBeLessThan(withLabel - 150);
    await page.mouse.up();
    await page.close();
  });
});

describe('small points', () => {
  it('names an unlabelled highlight by its kind, keeps the model stage buttons out of its picture, and declares an icon', async () => {
    const { page, missing } = await openTour();
    expect(await node(page, 'glow').getAttribute('aria-label')).toBe('Info');
    await setView(page, { yaw: 40, pitch: 25, fov: 75 });
    const tv = await centreOf(page, 'tv');
    await page.mouse.move(tv.x, tv.y);
    await expect.poll(() => page.locator('#message .model-stage button').count(), { timeout: 20_000 }).toBeGreaterThan(0);
    expect(await page.locator('#message [role="img"] button').count()).toBe(0);
    expect(await page.locator('#message [role="img"]').count()).toBe(1);
    expect(await page.locator('head link[rel="icon"]').count()).toBe(1);
    expect(missing.filter((path) => path.endsWith('favicon.ico'))).toEqual([]);
    await page.close();
  });
});

describe('on a phone', () => {
  let phone: Browser;
  beforeAll(async () => {
    phone = await launchChromium(PHONE, [], { hasTouch: true, isMobile: true });
  });
  afterAll(async () => {
    await phone?.close();
  });

  it('fits the landmark text in its card, gives small markers a finger-sized target and lays out the viewers', async () => {
    const { page } = await openTour(phone);
    await setView(page, { yaw: 130, pitch: 10, fov: 75 });
    const sign = await node(page, 'landmark').evaluate((element) => {
      const box = element.querySelector('.viewer-landmark-icon')!.getBoundingClientRect();
      const icon = element.querySelector('.viewer-landmark-icon svg')!.getBoundingClientRect();
      const text = element.querySelector<HTMLElement>('.viewer-landmark-text')!;
      return {
        iconInside: icon.left >= box.left && icon.right <= box.right && icon.top >= box.top && icon.bottom <= box.bottom,
        overflow: Math.max(text.scrollWidth - text.clientWidth, text.scrollHeight - text.clientHeight),
      };
    });
    expect(sign.iconInside).toBe(true);
    expect(sign.overflow).toBeLessThanOrEqual(1);
    await saveScreenshot(page, 'visitor-phone-landmark');

    await setView(page, { yaw: -30, pitch: 10, fov: 75 });
    const small = await node(page, 'small').evaluate((element) => {
      const rect = element.getBoundingClientRect();
      const x = rect.left + rect.width / 2;
      const y = rect.top + rect.height / 2;
      const hits = [[19, 0], [-19, 0], [0, 19], [0, -19]].map(([dx, dy]) => element.contains(document.elementFromPoint(x + dx!, y + dy!)));
      return { seen: element.querySelector('.viewer-hotspot-icon')!.getBoundingClientRect().width, hits };
    });
    expect(small.seen).toBeLessThan(30);
    expect(small.hits).toEqual([true, true, true, true]);

    await setView(page, { yaw: 20, pitch: 25, fov: 75 });
    await node(page, 'doc').tap();
    await expect.poll(() => page.locator('#message .document-zoom-in').count(), { timeout: 20_000 }).toBe(1);
    await frames(page, 4);
    const fullscreen = (await page.locator('#message .document-fullscreen').boundingBox())!;
    for (const part of ['.document-zoom-level', '.document-zoom-in']) {
      expect(overlaps(fullscreen, (await page.locator(`#message ${part}`).boundingBox())!), part).toBe(false);
    }
    await saveScreenshot(page, 'visitor-phone-document');
    await page.locator('#message .message-close').tap();

    await setView(page, { yaw: 40, pitch: 25, fov: 75 });
    await node(page, 'tv').tap();
    await expect.poll(() => page.locator('#message .model-hint').count(), { timeout: 20_000 }).toBe(1);
    const hint = (await page.locator('#message .model-hint').textContent()) ?? '';
    expect(hint).not.toMatch(/scroll/i);
    expect(hint).toMatch(/tap/i);
    await saveScreenshot(page, 'visitor-phone-model');
    await page.close();
  });
});
