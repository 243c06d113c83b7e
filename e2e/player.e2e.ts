// The generated player in a real browser: a fixture tour with three test panoramas, served by
// `orivex-studio serve`, driven by headless Chromium with software WebGL.

import { pathToFileURL } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page, Route } from 'playwright-core';
import { fixtureTour, launchChromium, removeFolder, serveFolder, writeFixturePackage, type Browser, type RunningServer } from './playerPackage.ts';
import jpeg from 'jpeg-js';
import { SCENE_TINTS } from './playerPictures.ts';
import { dominantLandmark, pixelAt, projectDirection as projectOnScreen, saveScreenshot, type View } from './playerScreens.ts';
import { animationsSettled } from './chromium.ts';

// Narrower than 721 px, so the scene menu starts closed and leaves the lower markers clickable.
const VIEWPORT = { width: 700, height: 480 };
const CENTRE = { x: VIEWPORT.width / 2, y: VIEWPORT.height / 2 };

let packageDir = '';
let server: RunningServer;
let browser: Browser;

async function openTour(fragment = '', options: { hint?: boolean } = {}): Promise<Page> {
  const page = await browser.context.newPage();
  if (!options.hint) await page.addInitScript(() => window.localStorage.setItem('vrTourLookHintSeen', '1'));
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(server.url + fragment);
  await waitForScene(page);
  return page;
}

async function waitForScene(page: Page): Promise<void> {
  await page.waitForFunction(() => {
    const loading = document.getElementById('loading');
    const error = document.getElementById('error');
    return (loading?.hidden ?? false) || !(error?.hidden ?? true);
  }, undefined, { timeout: 60_000 });
  // Two frames, so the picture is drawn and the page nodes are placed.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

function getView(page: Page): Promise<View> {
  return page.evaluate(() => (window as unknown as { __vrSyncViewHooks: { getView(): View } }).__vrSyncViewHooks.getView());
}

/** Where a direction lands on this test's screen for a view. */
const projectDirection = (yaw: number, pitch: number, view: View) => projectOnScreen(yaw, pitch, view, VIEWPORT);

async function nodeCentre(page: Page, hotspotId: string) {
  const box = await page.locator(`[data-hotspot-id="${hotspotId}"]`).boundingBox();
  if (!box) throw new Error(`hotspot ${hotspotId} is not on screen`);
  return { left: box.x + box.width / 2, top: box.y + box.height / 2 };
}

beforeAll(async () => {
  packageDir = writeFixturePackage({ width: 2048 }).dir;
  server = await serveFolder(packageDir);
  browser = await launchChromium(VIEWPORT);
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url.replace(/\/$/, '') });
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
  if (packageDir) removeFolder(packageDir);
});

describe('the generated player', () => {
  it('renders the start scene looking north, with the escaped title and the scene menu', async () => {
    const page = await openTour('', { hint: true });
    await saveScreenshot(page, 'player-start');
    expect(await page.title()).toBe('Fixture <Tour> & "Friends"');
    expect(await page.locator('#title').textContent()).toBe('Fixture <Tour> & "Friends"');
    expect(await page.locator('#sceneName').textContent()).toBe('Lobby');
    expect(await getView(page)).toEqual({ yaw: 0, pitch: 0, fov: 75 });
    expect(new URL(page.url()).hash).toBe('#scene=scene-lobby');
    // The look hint showed once (it goes away by itself after 7 s) and will not show again.
    expect(await page.locator('#lookHint strong').textContent()).toBe('Drag to look around');
    expect(await page.evaluate(() => window.localStorage.getItem('vrTourLookHintSeen'))).toBe('1');
    await page.keyboard.press('Shift');
    await expect.poll(() => page.locator('#lookHint').isVisible()).toBe(false);
    expect(await dominantLandmark(page, CENTRE.x, CENTRE.y)).toBe('north');
    expect(await page.locator('#sceneMenuCount').textContent()).toBe('1 / 4');
    expect(await page.locator('#sceneMenuList').isVisible()).toBe(false);
    await page.click('#sceneMenuToggle');
    expect(await page.locator('#sceneMenuList').isVisible()).toBe(true);
    expect(await page.locator('.scene-menu-item .scene-menu-name').allTextContents()).toEqual(['Lobby', 'Hall', 'Broken']);
    expect(await page.locator('.scene-menu-item.active').getAttribute('aria-current')).toBe('true');
    await saveScreenshot(page, 'player-scene-menu');
    await page.click('.scene-menu-tab:has-text("Outside")');
    expect(await page.locator('.scene-menu-item .scene-menu-name').allTextContents()).toEqual(['Garden']);
    await page.click('.scene-menu-item[data-scene-id="scene-garden"]');
    await expect.poll(() => page.locator('#sceneName').textContent()).toBe('Garden');
    expect(await page.locator('#sceneMenuCount').textContent()).toBe('4 / 4');
    await page.close();
  });

  it('turns with drags, arrow keys and the wheel as the mapping says', async () => {
    const page = await openTour();
    // Dragging 643 px to the left turns the view 90° to the right: east (green) comes to the middle.
    await page.mouse.move(680, 200);
    await page.mouse.down();
    await page.mouse.move(37, 200, { steps: 8 });
    await page.mouse.up();
    let view = await getView(page);
    expect(view.yaw).toBeCloseTo(90.02, 1);
    expect(view.pitch).toBe(0);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await saveScreenshot(page, 'player-drag-east');
    expect(await dominantLandmark(page, CENTRE.x, CENTRE.y)).toBe('east');

    // Eleven presses of ArrowRight add 88°: from east to south (blue).
    for (let i = 0; i < 11; i++) await page.keyboard.press('ArrowRight');
    view = await getView(page);
    expect(view.yaw).toBeCloseTo(178.02, 1);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await saveScreenshot(page, 'player-keys-south');
    expect(await dominantLandmark(page, CENTRE.x, CENTRE.y)).toBe('south');

    for (let i = 0; i < 20; i++) await page.keyboard.press('ArrowUp');
    expect((await getView(page)).pitch).toBe(75);
    await page.mouse.move(CENTRE.x, CENTRE.y);
    await page.mouse.wheel(0, 120);
    expect((await getView(page)).fov).toBe(79);
    await page.close();
  });

  it('keeps the view working when a plug-in sets numbers that are not finite, taking the finite ones', async () => {
    const page = await openTour();
    const setView = (next: Record<string, number>) =>
      page.evaluate((view) => (window as unknown as { __vrSyncViewHooks: { setView(v: unknown): void } }).__vrSyncViewHooks.setView(view), next);
    await setView({ yaw: Number.NaN, pitch: Number.POSITIVE_INFINITY, fov: Number.NEGATIVE_INFINITY });
    expect(await getView(page)).toEqual({ yaw: 0, pitch: 0, fov: 75 });
    await setView({ yaw: 90, pitch: Number.NaN, fov: Number.POSITIVE_INFINITY });
    expect(await getView(page)).toEqual({ yaw: 90, pitch: 0, fov: 75 });
    await setView({ yaw: Number.NEGATIVE_INFINITY, pitch: 5, fov: 200 });
    expect(await getView(page)).toEqual({ yaw: 90, pitch: 5, fov: 95 });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    expect(await dominantLandmark(page, CENTRE.x, CENTRE.y)).toBe('east');
    // The visitor can still turn it.
    await page.keyboard.press('ArrowRight');
    expect((await getView(page)).yaw).toBe(98);
    await page.close();
  });

  it('places a marker at the projection of its direction and shows link previews', async () => {
    const page = await openTour();
    const view = await getView(page);
    const expected = projectDirection(30, 15, view);
    await expect.poll(async () => (await nodeCentre(page, 'hotspot-info')).left, { timeout: 5000 }).toBeCloseTo(expected.left, 0);
    const actual = await nodeCentre(page, 'hotspot-info');
    expect(Math.abs(actual.left - expected.left)).toBeLessThan(2);
    expect(Math.abs(actual.top - expected.top)).toBeLessThan(2);
    expect(await page.locator('[data-hotspot-id="hotspot-wall-text"] strong').textContent()).toBe('Welcome');

    // Turn east so the link to the hall is on screen, then hover it for its preview.
    for (let i = 0; i < 11; i++) await page.keyboard.press('ArrowRight');
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const link = projectDirection(90, -10, await getView(page));
    const linkCentre = await nodeCentre(page, 'hotspot-to-hall');
    expect(Math.abs(linkCentre.left - link.left)).toBeLessThan(2);
    expect(Math.abs(linkCentre.top - link.top)).toBeLessThan(2);
    await page.hover('[data-hotspot-id="hotspot-to-hall"]');
    await expect.poll(() => page.locator('.hotspot-preview.visible span').textContent()).toBe('Hall');
    await animationsSettled(page, '.hotspot-preview');
    await saveScreenshot(page, 'player-link-preview');
    await page.close();
  });

  it('follows a navigation marker to its target with the arrival view', async () => {
    const page = await openTour();
    for (let i = 0; i < 11; i++) await page.keyboard.press('ArrowRight');
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await page.click('[data-hotspot-id="hotspot-to-hall"]');
    await expect.poll(() => page.locator('#sceneName').textContent()).toBe('Hall');
    await waitForScene(page);
    expect(await getView(page)).toEqual({ yaw: 180, pitch: 10, fov: 70 });
    expect(new URL(page.url()).hash).toBe('#scene=scene-hall');
    expect(await page.locator('[data-hotspot-id="hotspot-to-hall"]').count()).toBe(0);
    expect(await page.locator('[data-hotspot-id="hotspot-back"]').count()).toBe(1);
    await saveScreenshot(page, 'player-hall-arrival');
    expect(await dominantLandmark(page, CENTRE.x, CENTRE.y, 60)).toBe('south');
    expect(await page.locator('#sceneMenuCount').textContent()).toBe('2 / 4');

    // The fade link from the lobby to the garden: back to the lobby first via Start over.
    await page.click('#restart');
    await expect.poll(() => page.locator('#sceneName').textContent()).toBe('Lobby');
    await waitForScene(page);
    for (let i = 0; i < 11; i++) await page.keyboard.press('ArrowLeft');
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await page.click('[data-hotspot-id="hotspot-to-garden"]');
    await expect.poll(() => page.locator('#sceneName').textContent(), { timeout: 20_000 }).toBe('Garden');
    await waitForScene(page);
    await expect.poll(() => page.locator('.scene-fade').evaluate((el) => el.classList.contains('dark'))).toBe(false);
    expect(await getView(page)).toEqual({ yaw: 0, pitch: 0, fov: 75 });
    await page.close();
  });

  it('opens the deep-linked scene and view, keeps the scene over a reload and shares the exact view', async () => {
    const page = await openTour('#scene=scene-garden&view=-90,0,60');
    expect(await page.locator('#sceneName').textContent()).toBe('Garden');
    expect(await getView(page)).toEqual({ yaw: -90, pitch: 0, fov: 60 });
    expect(new URL(page.url()).hash).toBe('#scene=scene-garden');
    await saveScreenshot(page, 'player-deep-link');
    expect(await dominantLandmark(page, CENTRE.x, CENTRE.y)).toBe('west');

    await page.click('#shareButton');
    await expect.poll(() => page.locator('#tourToast').textContent()).toBe('Link copied - it opens this exact view');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    expect(copied).toBe(`${server.url}#scene=scene-garden&view=-90,0,60`);

    await page.reload();
    await waitForScene(page);
    expect(await page.locator('#sceneName').textContent()).toBe('Garden');
    expect(new URL(page.url()).hash).toBe('#scene=scene-garden');

    const unknown = await openTour('#scene=nowhere&view=10,10,50');
    expect(await unknown.locator('#sceneName').textContent()).toBe('Lobby');
    expect(await getView(unknown)).toEqual({ yaw: 0, pitch: 0, fov: 75 });
    await unknown.close();
    await page.close();
  });

  it('shows the error cover for a missing panorama and keeps the menu usable', async () => {
    const page = await openTour('#scene=scene-broken');
    await expect.poll(() => page.locator('#error').isVisible()).toBe(true);
    expect(await page.locator('#error strong').textContent()).toBe('Could not load this tour');
    expect(await page.locator('#error span').textContent()).toBe('Could not load panorama image.');
    expect(await page.locator('#loading').isVisible()).toBe(false);
    await saveScreenshot(page, 'player-error-cover');
    await page.close();
  });

  it('from file://, shows the tour where the browser hands local pictures to WebGL, else says how to open it', async () => {
    const address = pathToFileURL(`${packageDir}/index.html`).href;
    const open = async (context: Browser['context']) => {
      const page = await context.newPage();
      page.on('pageerror', (error) => console.error('page error:', error.message));
      await page.addInitScript(() => window.localStorage.setItem('vrTourLookHintSeen', '1'));
      await page.goto(address);
      await waitForScene(page);
      expect(await page.locator('#title').textContent()).toBe('Fixture <Tour> & "Friends"');
      expect(await page.locator('#sceneName').textContent()).toBe('Lobby');
      return page;
    };
    // Chromium treats each local file as a foreign origin: the pictures load but may not become textures.
    const refused = await open(browser.context);
    await expect.poll(() => refused.locator('#error').isVisible()).toBe(true);
    expect(await refused.locator('#error strong').textContent()).toBe('Could not load this tour');
    expect(await refused.locator('#error span').textContent()).toBe(
      'This browser does not show the tour\u2019s pictures when the tour is opened straight from the disk. ' +
        'Open it from a web server instead: run \u201corivex-studio serve <folder>\u201d on the tour\u2019s folder, or put the folder on any static web host.',
    );
    await saveScreenshot(refused, 'player-file-url-refused');
    await refused.close();

    // A browser that lets local files read each other shows the tour itself.
    const allowing = await launchChromium(VIEWPORT, ['--allow-file-access-from-files']);
    try {
      const page = await open(allowing.context);
      expect(await page.locator('#error').isVisible()).toBe(false);
      await saveScreenshot(page, 'player-file-url');
      expect(await dominantLandmark(page, CENTRE.x, CENTRE.y)).toBe('north');
    } finally {
      await allowing.close();
    }
  });
});

describe('the player over the view', () => {
  let overDir = '';
  let overServer: RunningServer;

  beforeAll(async () => {
    const tour = fixtureTour();
    tour.viewer = { ...tour.viewer, sceneTitle: 'bottom' };
    const lobby = tour.scenes.find((scene) => scene.id === 'scene-lobby');
    const info = lobby?.hotspots.find((hotspot) => hotspot.id === 'hotspot-info');
    if (info) info.opacity = 0.5;
    const fade = lobby?.hotspots.find((hotspot) => hotspot.id === 'hotspot-to-garden');
    if (fade?.type === 'navigation') fade.transitionSpeedMs = 1000;
    overDir = writeFixturePackage({ tour }).dir;
    overServer = await serveFolder(overDir);
  });

  afterAll(async () => {
    await overServer?.stop();
    if (overDir) removeFolder(overDir);
  });

  async function openOver(): Promise<Page> {
    const page = await browser.context.newPage();
    page.on('pageerror', (error) => console.error('page error:', error.message));
    await page.goto(overServer.url);
    await waitForScene(page);
    return page;
  }

  async function centreOf(page: Page, selector: string) {
    const box = await page.locator(selector).boundingBox();
    if (!box) throw new Error(`${selector} is not on screen`);
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }

  /** The id of what a press at a point reaches, and how far a 100 px drag from there turns the view. */
  async function pressAt(page: Page, point: { x: number; y: number }) {
    const reached = await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.id ?? '', point);
    const before = (await getView(page)).yaw;
    await page.mouse.move(point.x, point.y);
    await page.mouse.down();
    await page.mouse.move(point.x - 100, point.y, { steps: 4 });
    await page.mouse.up();
    return { reached, turned: (await getView(page)).yaw - before };
  }

  /**
   * The over-the-view tour in a browser of its own whose clock stands still unless the test moves it,
   * so the look hint, the scene title and the toast, which leave by themselves, stay while pressed.
   */
  async function openOverStill(): Promise<{ page: Page; close: () => Promise<void> }> {
    const own = await launchChromium(VIEWPORT);
    const page = await own.context.newPage();
    page.on('pageerror', (error) => console.error('page error:', error.message));
    await page.clock.install({ time: 1_000_000 });
    await page.clock.pauseAt(1_001_000);
    await page.goto(overServer.url);
    await runUntil(page, () => page.evaluate(() => document.getElementById('loading')?.hidden === true), 'the first scene');
    return { page, close: own.close };
  }

  /** Moves the still clock on in small steps (each lets a frame run) until the check holds. */
  async function runUntil(page: Page, check: () => Promise<boolean>, what: string): Promise<void> {
    for (let i = 0; i < 600; i++) {
      if (await check()) return;
      await page.clock.fastForward(100);
    }
    throw new Error(`timed out waiting for ${what}`);
  }

  it('lets presses through the look hint, the closed scene-menu strip, the scene title and the toast', async () => {
    const { page, close } = await openOverStill();
    await runUntil(page, async () => (await page.locator('#lookHint.visible').count()) === 1, 'the look hint');
    await runUntil(page, async () => (await page.locator('.scene-title-bottom.visible').count()) === 1, 'the scene title');
    await saveScreenshot(page, 'player-over-view');
    const hint = await centreOf(page, '#lookHint');
    expect({ place: 'lookHint', ...(await pressAt(page, hint)) }).toMatchObject({ place: 'lookHint', reached: 'viewer', turned: expect.closeTo(14, 0) });
    const menu = await page.locator('#sceneMenu').boundingBox();
    const toggle = await page.locator('#sceneMenuToggle').boundingBox();
    if (!menu || !toggle) throw new Error('the scene menu is not on screen');
    // The strip reaches beyond its toggle on both sides; its left end covers only the view.
    expect(toggle.x - menu.x).toBeGreaterThan(40);
    const places = {
      sceneTitle: await centreOf(page, '.scene-title-bottom'),
      menuStrip: { x: menu.x + 20, y: toggle.y + toggle.height / 2 },
    };
    for (const [place, point] of Object.entries(places)) {
      expect({ place, ...(await pressAt(page, point)) }).toMatchObject({ place, reached: 'viewer', turned: expect.closeTo(14, 0) });
    }
    await page.click('#shareButton');
    await runUntil(page, async () => (await page.locator('#tourToast.visible').count()) === 1, 'the toast');
    const toast = await centreOf(page, '#tourToast');
    expect({ place: 'toast', ...(await pressAt(page, toast)) }).toMatchObject({ place: 'toast', reached: 'viewer', turned: expect.closeTo(14, 0) });
    // What is meant to take input still does.
    await page.click('#sceneMenuToggle');
    expect(await page.locator('#sceneMenuList').isVisible()).toBe(true);
    await close();
  });

  it('keeps a marker\'s own opacity once its entrance has played', async () => {
    const page = await openOver();
    const marker = page.locator('[data-hotspot-id="hotspot-info"]');
    await expect.poll(() => marker.evaluate((node) => node.classList.contains('hs-reveal-pop'))).toBe(true);
    await marker.evaluate((node) => Promise.all(node.getAnimations().map((animation) => animation.finished)));
    expect(await marker.evaluate((node) => getComputedStyle(node).opacity)).toBe('0.5');
    const plain = page.locator('[data-hotspot-id="hotspot-wall-text"]');
    expect(await plain.evaluate((node) => getComputedStyle(node).opacity)).toBe('1');
    await page.close();
  });

  it('fades the whole screen, header and scene menu too, from the first fade link on', async () => {
    const page = await browser.context.newPage();
    // The garden's picture never arrives, so the cover stays dark while it is looked at; the loading
    // cover (as dark as the fade in this theme) lies over it meanwhile.
    await page.route('**/assets/garden.jpg', () => undefined);
    await page.addInitScript(() => window.localStorage.setItem('vrTourLookHintSeen', '1'));
    // Not the load event: it also waits for the linked scenes' pictures warmed once the first scene
    // shows, and the garden's never comes.
    await page.goto(overServer.url, { waitUntil: 'domcontentloaded' });
    await waitForScene(page);
    await page.evaluate(() => {
      const runs: string[] = [];
      (window as unknown as { fadeRuns: string[] }).fadeRuns = runs;
      document.addEventListener('transitionrun', (event) => {
        if ((event.target as Element).classList.contains('scene-fade')) runs.push(event.propertyName);
      });
    });
    for (let i = 0; i < 11; i++) await page.keyboard.press('ArrowLeft');
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await page.click('[data-hotspot-id="hotspot-to-garden"]');
    const cover = page.locator('.scene-fade');
    await expect.poll(() => cover.evaluate((node) => getComputedStyle(node).opacity), { timeout: 10_000 }).toBe('1');
    // It darkened by a transition, not a cut.
    expect(await page.evaluate(() => (window as unknown as { fadeRuns: string[] }).fadeRuns)).toEqual(['opacity']);
    await saveScreenshot(page, 'player-fade-dark');
    for (const selector of ['#shareButton', '#sceneMenuToggle', '#title']) {
      const point = await centreOf(page, selector);
      const brightest = Math.max(...(await pixelAt(page, point.x, point.y)));
      expect({ selector, dark: brightest < 12 }).toEqual({ selector, dark: true });
    }
    await page.close();
  });

  /** The scene letter whose background tint is nearest to the mean colour of a small region. */
  async function sceneTintAt(page: Page, x: number, y: number): Promise<string> {
    const shot = jpeg.decode(await page.screenshot({ type: 'jpeg', quality: 95, clip: { x, y, width: 24, height: 24 } }), { useTArray: true });
    const mean = [0, 1, 2].map((c) => {
      let sum = 0;
      for (let i = c; i < shot.data.length; i += 4) sum += shot.data[i]!;
      return sum / (shot.data.length / 4);
    });
    const distance = (tint: readonly number[]) => Math.hypot(...tint.map((v, c) => v - mean[c]!));
    return Object.entries(SCENE_TINTS).sort((a, b) => distance(a[1]) - distance(b[1]))[0]![0];
  }

  // A cross-fade belongs to its own load: when its link fails or is overtaken, the next ordinary scene
  // change cuts. The page's clock is frozen before that change, so a cross-fade would stay at its
  // first frame (the old picture) for as long as it is looked at.
  it.each([
    ['fails', (route: Route) => route.abort()],
    ['is overtaken', () => undefined],
  ])('cuts on the scene change after a cross-fade link that %s', async (_case, answerLobby) => {
    const page = await browser.context.newPage();
    page.on('pageerror', (error) => console.error('page error:', error.message));
    await page.addInitScript(() => {
      window.localStorage.setItem('vrTourLookHintSeen', '1');
      const realNow = performance.now.bind(performance);
      let frozenAt: number | null = null;
      performance.now = () => frozenAt ?? realNow();
      (window as unknown as { freezeClock(): void }).freezeClock = () => {
        frozenAt = realNow();
      };
    });
    // Before the hall opens, since the hall warms the lobby's picture as soon as it is shown.
    await page.route('**/assets/lobby.jpg', answerLobby);
    await page.goto(`${overServer.url}#scene=scene-hall`);
    await waitForScene(page);
    await page.click('[data-hotspot-id="hotspot-back"]');
    await expect.poll(() => page.locator('#sceneName').textContent()).toBe('Lobby');
    if (_case === 'fails') await expect.poll(() => page.locator('#error').isVisible()).toBe(true);
    await page.evaluate(() => (window as unknown as { freezeClock(): void }).freezeClock());
    if (!(await page.locator('#sceneMenuList').isVisible())) await page.click('#sceneMenuToggle');
    await page.click('.scene-menu-tab:has-text("Outside")');
    await page.click('.scene-menu-item[data-scene-id="scene-garden"]');
    await expect.poll(() => page.locator('#sceneName').textContent()).toBe('Garden');
    await page.waitForFunction(() => document.getElementById('loading')?.hidden === true && document.getElementById('error')?.hidden === true);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await saveScreenshot(page, `player-after-crossfade-that-${_case.replace(/ /g, '-')}`);
    expect(await sceneTintAt(page, 40, 200)).toBe('C');
    await page.close();
  });
});
