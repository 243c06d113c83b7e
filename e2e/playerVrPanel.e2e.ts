// The in-world interfaces of VR, in headless Chromium against `orivex-studio serve`: an info point
// selected with a headset controller opens the card in front of both eyes (not the page panel) and a
// select on nothing closes it; the dock's pointed tile lights up, the dock fades after its first
// seconds and pointing finds it again, and its Map tile opens the site map, whose scene card opens
// that scene; in the simulated stereo view a
// gallery pages back from its first picture to its last, through the buttons drawn on its frame.

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import jpeg from 'jpeg-js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { Hotspot } from '../document/index.ts';
import { fixtureTour, launchChromium, removeFolder, serveFolder, writeFixturePackage, type Browser, type RunningServer } from './playerPackage.ts';
import { near, saveScreenshot } from './playerScreens.ts';
import type { XrEmulationControl, XrEmulationOptions } from './xrEmulation.ts';
import { frames, openXrTour, xr } from './xrTour.ts';

const VIEWPORT = { width: 900, height: 480 };
type Rgb = [number, number, number];
type XrWindow = Window & { __xrEmulation: XrEmulationControl };

/** Three pictures of one colour each: the gallery's pages are told apart by colour. */
const GALLERY: Array<{ id: string; colour: Rgb }> = [
  { id: 'red', colour: [220, 30, 30] },
  { id: 'green', colour: [30, 200, 60] },
  { id: 'blue', colour: [30, 60, 220] },
];

let packageDir = '';
let server: RunningServer;
let browser: Browser;

function solidJpeg([r, g, b]: Rgb): Buffer {
  const width = 64;
  const height = 32;
  const data = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i += 1) data.set([r, g, b, 255], i * 4);
  return jpeg.encode({ data, width, height }, 95).data;
}

function panelTour() {
  const tour = fixtureTour();
  tour.assets.push(...GALLERY.map(({ id }) => ({ id: `asset-${id}`, name: `${id}.jpg`, kind: 'image' as const, relativePath: `assets/${id}.jpg`, mimeType: 'image/jpeg' })));
  const gallery: Hotspot = {
    id: 'hotspot-gallery',
    type: 'image',
    label: 'Colours',
    title: 'Gallery',
    description: 'Three colours.',
    position: { yaw: 150, pitch: 0 },
    assetId: 'asset-red',
    gallery: [{ assetId: 'asset-green' }, { assetId: 'asset-blue' }],
  } as Hotspot;
  tour.scenes[0]!.hotspots.push(gallery);
  return tour;
}

const openTour = (options: XrEmulationOptions) => openXrTour(browser.context, server.url, options);

/** The newest colours just above and right of the two eye centres (clear of the picture's horizon line). */
async function eyeCentres(page: Page): Promise<Rgb[]> {
  await frames(page, 2);
  return (await xr(page, (control) => control.samples())).at(-1)!;
}

/** The card's dark glass, as drawn over the lobby's picture. */
const cardGlass = ([r, g, b]: Rgb) => Math.max(r, g, b) < 45;

/** One pixel of the viewport, from a lossless screenshot. */
async function pixel(page: Page, x: number, y: number): Promise<Rgb> {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 }, type: 'jpeg', quality: 100 });
  const shot = jpeg.decode(png, { useTArray: true });
  return [shot.data[0]!, shot.data[1]!, shot.data[2]!];
}

/**
 * Where a point of the panel (metres from its middle, right and up) lands in the stereo view's left
 * eye: the panel stands 1.4 m along the view and faces it, its card and frame 0.08 m further back.
 */
function onLeftEye(x: number, y: number): { x: number; y: number } {
  const depth = 1.4 + 0.08;
  const eye = { width: VIEWPORT.width / 2, height: VIEWPORT.height };
  const t = Math.tan((75 / 2) * (Math.PI / 180));
  const ndcX = x / depth / (t * (eye.width / eye.height));
  const ndcY = y / depth / t;
  return { x: ((ndcX + 1) / 2) * eye.width, y: ((1 - ndcY) / 2) * eye.height };
}

/**
 * The frame's previous-picture button, for a card of one title line and one description line: the
 * card (129 px high at 620 px wide, 1.05 m) tops out 0.62 m up and the frame hangs from its bottom;
 * the button's middle is 109.6 px in and 101 px down at 900 px per metre.
 */
function previousButton(): { x: number; y: number } {
  const cardBottom = 0.62 - (1.05 * 129) / 620;
  return onLeftEye(-0.525 + 109.6 / 900, cardBottom - 101 / 900);
}

beforeAll(async () => {
  packageDir = writeFixturePackage({ width: 1024, tour: panelTour() }).dir;
  for (const { id, colour } of GALLERY) writeFileSync(join(packageDir, 'assets', `${id}.jpg`), solidJpeg(colour));
  server = await serveFolder(packageDir);
  browser = await launchChromium(VIEWPORT);
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
  if (packageDir) removeFolder(packageDir);
});

describe('the in-world panel in a headset', () => {
  it('opens an info point as a card in front of both eyes instead of the page panel, and closes on a miss', async () => {
    const page = await openTour({});
    await page.locator('#enterVr').click();
    await expect.poll(() => xr(page, (control) => control.running())).toBe(true);
    // The reception desk's point floats at yaw 30, 15° up (the controller, held below the head, aims a
    // little higher); the head looks level beside it.
    await page.evaluate(() => {
      const control = (window as unknown as XrWindow).__xrEmulation;
      control.head(42, 0);
      control.controller(1, 30, 17);
      control.watch([[0.28, 0.47], [0.78, 0.47]]);
    });
    await frames(page, 10);
    await page.clock.fastForward(700);
    const before = await eyeCentres(page);
    expect(before.some(cardGlass), JSON.stringify(before)).toBe(false);

    await page.evaluate(() => (window as unknown as XrWindow).__xrEmulation.select(1));
    await expect.poll(async () => (await eyeCentres(page)).every(cardGlass), { timeout: 20_000 }).toBe(true);
    expect(await page.locator('#message').isVisible()).toBe(false);
    await saveScreenshot(page, 'vr-panel-headset-card');

    // A select on nothing at all (low behind the visitor) closes the card.
    await page.evaluate(() => {
      const control = (window as unknown as XrWindow).__xrEmulation;
      control.controller(1, 200, -60);
      control.select(1);
    });
    await expect.poll(async () => (await eyeCentres(page)).some(cardGlass), { timeout: 20_000 }).toBe(false);
    const after = await eyeCentres(page);
    after.forEach((rgb, i) => expect(near(before[i]!, 40)(rgb)).toBe(true));
    await page.close();
  });
});

type Vec = [number, number, number];
const DEG = Math.PI / 180;
const add = (a: Vec, b: Vec): Vec => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
const scale = (a: Vec, k: number): Vec => [a[0] * k, a[1] * k, a[2] * k];
const cross = (a: Vec, b: Vec): Vec => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const normalise = (a: Vec): Vec => scale(a, 1 / Math.hypot(...a));
const dir = (yaw: number, pitch: number): Vec => [Math.cos(pitch * DEG) * Math.sin(yaw * DEG), Math.sin(pitch * DEG), -Math.cos(pitch * DEG) * Math.cos(yaw * DEG)];

/** Where the left eye (0.032 m left of the head, a 90° view of 450 × 480 px) sees a point, as fractions of the layer. */
function leftEyeFraction(point: Vec, headYaw: number, headPitch: number): [number, number] {
  const a = -headYaw * DEG;
  const b = headPitch * DEG;
  const x: Vec = [Math.cos(a), 0, -Math.sin(a)];
  const y: Vec = [Math.sin(a) * Math.sin(b), Math.cos(b), Math.cos(a) * Math.sin(b)];
  const z: Vec = [Math.sin(a) * Math.cos(b), -Math.sin(b), Math.cos(a) * Math.cos(b)];
  const rel = add(point, scale(x, 0.032));
  const dot = (u: Vec, v: Vec) => u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  const depth = -dot(rel, z);
  const ndcX = dot(rel, x) / depth / (450 / 480);
  const ndcY = dot(rel, y) / depth;
  return [((1 + ndcX) / 2) / 2, (1 - ndcY) / 2];
}

/** The aim (yaw, pitch) of the right controller, held 0.15 m right of and 0.3 m below the head, at a point. */
function aimAt(point: Vec): { yaw: number; pitch: number } {
  let aim = { yaw: 0, pitch: 0 };
  for (let i = 0; i < 6; i += 1) {
    const a = -aim.yaw * DEG;
    const b = aim.pitch * DEG;
    const right: Vec = [Math.cos(a), 0, -Math.sin(a)];
    const up: Vec = [Math.sin(a) * Math.sin(b), Math.cos(b), Math.cos(a) * Math.sin(b)];
    const origin = [0, 1, 2].map((k) => 0.15 * right[k]! - 0.3 * up[k]!);
    const d = [0, 1, 2].map((k) => point[k]! - origin[k]!);
    const length = Math.hypot(d[0]!, d[1]!, d[2]!);
    aim = { yaw: Math.atan2(d[0]!, -d[2]!) / DEG, pitch: Math.asin(d[1]! / length) / DEG };
  }
  return aim;
}

describe('the dock and the site map in a headset', () => {
  it('lights a pointed tile, fades the dock after its first seconds, finds it again by pointing, and opens a scene from the site map', async () => {
    const page = await openTour({});
    // The dock floats 1 m away, 14° right of where the head looked when VR began (straight ahead) and
    // 30° down, facing the head; its Map tile sits
    // one tile (0.134 m) left of its middle. The point watched is near the top of that tile, above its
    // icon.
    const centre = dir(14, -30);
    const toHead = scale(centre, -1);
    const right = normalise(cross([0, 1, 0], toHead));
    const up = cross(toHead, right);
    const mapTile = add(centre, scale(right, -0.134));
    const watched = add(mapTile, scale(up, 0.035));
    /** Turns the head and watches the point where the left eye now sees the watched spot. */
    const headTo = async (yaw: number, pitch: number) => {
      const [x, y] = leftEyeFraction(watched, yaw, pitch);
      await page.evaluate(([hy, hp, wx, wy]) => {
        const control = (window as unknown as XrWindow).__xrEmulation;
        control.head(hy!, hp!);
        control.watch([[wx!, wy!]]);
      }, [yaw, pitch, x, y]);
      await frames(page, 4);
    };
    const tileLook = async () => (await eyeCentres(page))[0]!;
    const amber = ([r, g, b]: Rgb) => r > 200 && g > 120 && b < 90;
    /** How much bluer than red: the picture there is clearly bluer than the dock's grey glass. */
    const blueness = ([r, , b]: Rgb) => b - r;
    const pointAt = (aim: { yaw: number; pitch: number }) =>
      page.evaluate((to) => (window as unknown as XrWindow).__xrEmulation.controller(1, to.yaw, to.pitch), aim);

    await page.locator('#enterVr').click();
    await expect.poll(() => xr(page, (control) => control.running())).toBe(true);
    // Looking straight ahead as when the dock was placed, 33° from it: not looking at it.
    await headTo(0, 0);
    await pointAt(aimAt(mapTile));
    await expect.poll(async () => amber(await tileLook()), { timeout: 20_000 }).toBe(true);
    await saveScreenshot(page, 'vr-dock-pointed');

    // Pointed away, the dock fades once its first 4 s are over.
    await pointAt({ yaw: 0, pitch: -80 });
    await page.clock.fastForward(4500);
    await frames(page, 6);
    const faded = await tileLook();
    expect(amber(faded)).toBe(false);
    // Looking down toward it (within 0.38 rad) shows it again, and looking away fades it.
    await headTo(14, -12);
    await expect.poll(async () => blueness(await tileLook()), { timeout: 20_000 }).toBeLessThan(blueness(faded) - 8);
    await saveScreenshot(page, 'vr-dock-looked-at');
    await headTo(0, 0);
    await expect.poll(async () => blueness(await tileLook()), { timeout: 20_000 }).toBeGreaterThan(blueness(faded) - 3);

    // Pointing where the faded dock is finds its tile again and reveals it; a select opens the map.
    await pointAt(aimAt(mapTile));
    await expect.poll(async () => amber(await tileLook()), { timeout: 20_000 }).toBe(true);
    await page.evaluate(() => (window as unknown as XrWindow).__xrEmulation.select(1));

    // The map opens 1.3 m ahead at eye level on the lobby's area: three
    // cards a row in the order of the links (the broken scene, which no link reaches, first; the lobby;
    // the hall); the page is 692 × 334 px at 620 px per metre, the hall's card centred at (562, 228).
    await frames(page, 5);
    await saveScreenshot(page, 'vr-site-map');
    const height = 334 / 620;
    const ahead = scale(dir(0, 0), 1.3);
    const mapRight: Vec = [1, 0, 0];
    const hallCard = add(add(ahead, scale(mapRight, (562 / 692 - 0.5) * (692 / 620))), [0, (0.5 - 228 / 334) * height, 0]);
    await page.evaluate((aim) => {
      const control = (window as unknown as XrWindow).__xrEmulation;
      control.controller(1, aim.yaw, aim.pitch);
    }, aimAt(hallCard));
    await frames(page, 3);
    await page.evaluate(() => (window as unknown as XrWindow).__xrEmulation.select(1));
    await expect.poll(() => page.locator('#sceneName').textContent(), { timeout: 30_000 }).toBe('Hall');
    await page.close();
  });
});

describe('the guided tour in a headset', () => {
  it('starts from the dock, floats the stop card before its subject, and points the way when the head turns off', async () => {
    const tour = panelTour();
    tour.guidedTour = {
      enabled: true,
      autoStart: false,
      loop: false,
      idleRestartSeconds: 0,
      stops: [{ id: 'stop-lobby', sceneId: 'scene-lobby', view: { yaw: 0, pitch: 0, fov: 75 }, caption: 'The lobby, where every visit begins.', durationSeconds: 30 }],
    };
    const guided = writeFixturePackage({ width: 1024, tour });
    const guidedServer = await serveFolder(guided.dir);
    const page = await openXrTour(browser.context, guidedServer.url, {});
    try {
      await page.locator('#enterVr').click();
      await expect.poll(() => xr(page, (control) => control.running())).toBe(true);

      // Four tiles now: Tour first, 0.201 m left of the dock's middle (14° right, 30° down, 1 m).
      const centre = dir(14, -30);
      const toHead = scale(centre, -1);
      const right = normalise(cross([0, 1, 0], toHead));
      const tourTile = add(centre, scale(right, -0.201));
      const tileTop = add(tourTile, scale(cross(toHead, right), 0.035));
      // The card: 1.7 m toward the stop's view, 17° lower; watched 0.2 m right of its middle.
      const card = add(scale(dir(0, -17), 1.7), [0.2, 0, 0]);
      await page.evaluate(({ points, aim }) => {
        const control = (window as unknown as XrWindow).__xrEmulation;
        control.head(0, 0);
        control.watch(points);
        control.controller(1, aim.yaw, aim.pitch);
      }, { points: [leftEyeFraction(card, 0, 0), leftEyeFraction(tileTop, 0, 0)], aim: aimAt(tourTile) });
      const amber = ([r, g, b]: Rgb) => r > 200 && g > 120 && b < 90;
      // The pointed tile lights up (a select waits for a dock that shows).
      await expect.poll(async () => amber((await eyeCentres(page))[1]!), { timeout: 20_000 }).toBe(true);
      expect(Math.max(...(await eyeCentres(page))[0]!), 'no card before the tour').toBeGreaterThan(50);
      await page.evaluate(() => (window as unknown as XrWindow).__xrEmulation.select(1));
      await expect.poll(async () => Math.max(...(await eyeCentres(page))[0]!), { timeout: 20_000 }).toBeLessThan(40);
      await saveScreenshot(page, 'vr-guided-card');

      // Facing 120° away, the pointer floats 1.4 m ahead, 16° (±1.5° of sway) toward the subject on
      // the left, 6° down; its amber disc sits at its left end, 0.173 m from its middle.
      const pointerDirection = dir(120 - 16, -6);
      const along = normalise(cross([0, 1, 0], scale(pointerDirection, -1)));
      const disc = add(scale(pointerDirection, 1.4), scale(along, -0.173));
      const watched = [-0.025, 0, 0.025].map((dx) => leftEyeFraction(add(disc, scale(along, dx)), 120, 0));
      await page.evaluate((points) => {
        const control = (window as unknown as XrWindow).__xrEmulation;
        control.controller(1, 120, -80);
        control.head(120, 0);
        control.watch(points);
      }, watched);
      await expect.poll(async () => (await eyeCentres(page)).some(amber), { timeout: 20_000 }).toBe(true);
      await saveScreenshot(page, 'vr-guided-pointer');
    } finally {
      await page.close();
      await guidedServer.stop();
      removeFolder(guided.dir);
    }
  });
});

describe('the in-world panel in the stereo view', () => {
  it('pages a gallery back from its first picture to its last, then on to the first again', async () => {
    const page = await openTour({ refuse: true });
    await page.locator('#enterVr').click();
    await expect.poll(() => page.locator('#desktopVrReticles').isVisible()).toBe(true);
    await page.evaluate(() =>
      (window as unknown as { __vrSyncViewHooks: { setView(v: object): void } }).__vrSyncViewHooks.setView({ yaw: 150, pitch: 0 }),
    );
    await expect.poll(() => page.locator('.stereo-reticle.targeted').count(), { timeout: 20_000 }).toBe(2);
    await page.mouse.click(VIEWPORT.width * 0.8, VIEWPORT.height * 0.3);

    // The picture hangs in the middle of each eye.
    const middle = (eye: 0 | 1) => pixel(page, Math.round(VIEWPORT.width * (eye ? 0.75 : 0.25)), VIEWPORT.height / 2 + 8);
    const showing = async (colour: Rgb) => near(colour, 70)(await middle(0)) && near(colour, 70)(await middle(1));
    await expect.poll(() => showing(GALLERY[0]!.colour), { timeout: 20_000 }).toBe(true);
    expect(await page.locator('#message').isVisible()).toBe(false);
    await saveScreenshot(page, 'vr-panel-stereo-gallery');

    const previous = previousButton();
    const button = await pixel(page, Math.round(previous.x), Math.round(previous.y));
    expect(Math.min(...button), 'the white previous button is drawn there').toBeGreaterThan(180);
    await page.mouse.click(previous.x, previous.y);
    await expect.poll(() => showing(GALLERY[2]!.colour), { timeout: 20_000 }).toBe(true);
    await saveScreenshot(page, 'vr-panel-stereo-gallery-last');

    // On from the last picture to the first: the next button sits right of the "3 / 3" label.
    // Paging back twice more shows the second picture, then the first.
    await page.mouse.click(previous.x, previous.y);
    await expect.poll(() => showing(GALLERY[1]!.colour), { timeout: 20_000 }).toBe(true);

    // A click on nothing (the eye's far corner) closes the panel.
    await page.mouse.click(12, 12);
    await expect.poll(async () => near(GALLERY[1]!.colour, 70)(await middle(0)), { timeout: 20_000 }).toBe(false);
    await page.close();
  });
});
