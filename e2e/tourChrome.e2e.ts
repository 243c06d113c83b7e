// The tour's welcome page, help overlay and guided tour in a real browser: the fixture tour with
// variants of its welcome page and guided tour written beside it, served by `orivex-studio serve`
// and driven by headless Chromium. Timed behaviour runs on the page's controlled clock.

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { WELCOME_THEME_IDS, type TourDocument } from '../document/index.ts';
import { createStandaloneTourPlayer } from '../player/generator/index.ts';
import { fixtureTour, launchChromium, removeFolder, serveFolder, writeFixturePackage, type Browser, type RunningServer } from './playerPackage.ts';
import { saveScreenshot } from './playerScreens.ts';
import { installXrEmulation } from './xrEmulation.ts';

const DESKTOP = { width: 1280, height: 720 };
const PHONE = { width: 390, height: 844 };
/** Wide enough for the toggle's text, small enough for quick software drawing. */
const SMALL = { width: 760, height: 420 };

let packageDir = '';
let server: RunningServer;
let browser: Browser;

/** A mono 16-bit WAV of a quiet tone, `seconds` long. */
function toneWav(seconds: number): Buffer {
  const rate = 8000;
  const samples = Math.round(rate * seconds);
  const wav = Buffer.alloc(44 + samples * 2);
  wav.write('RIFF', 0);
  wav.writeUInt32LE(36 + samples * 2, 4);
  wav.write('WAVEfmt ', 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(rate * 2, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write('data', 36);
  wav.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i++) wav.writeInt16LE(Math.round(Math.sin((i / rate) * 2 * Math.PI * 440) * 2000), 44 + i * 2);
  return wav;
}

function withWelcome(themeId: string, extra: Partial<NonNullable<TourDocument['welcomePage']>> = {}): TourDocument {
  const tour = fixtureTour();
  tour.welcomePage = {
    ...tour.welcomePage!,
    enabled: true,
    themeId,
    eyebrow: 'Open house',
    title: 'Harbour Offices',
    subtitle: 'Walk through the lobby, the hall and the garden.',
    ...extra,
  };
  return tour;
}

/** A three-stop guided tour (plus a stop whose scene is missing), with music and voice-overs. */
function withGuidedTour(options: { loop?: boolean; narration?: string; welcome?: boolean; autoStart?: boolean; idleRestartSeconds?: number } = {}): TourDocument {
  const tour = options.welcome ? withWelcome('minimal') : fixtureTour();
  tour.assets.push(
    { id: 'asset-music', name: 'music.wav', kind: 'audio', relativePath: 'assets/music.wav', mimeType: 'audio/wav' },
    { id: 'asset-voice', name: 'voice.wav', kind: 'audio', relativePath: options.narration ?? 'assets/voice.wav', mimeType: 'audio/wav' },
  );
  tour.viewer = { ...tour.viewer!, backgroundAudioAssetId: 'asset-music' };
  tour.guidedTour = {
    enabled: true,
    loop: options.loop === true,
    autoStart: options.autoStart === true,
    idleRestartSeconds: options.idleRestartSeconds ?? 0,
    stops: [
      { id: 'stop-1', sceneId: 'scene-lobby', view: { yaw: 90, pitch: 10, fov: 60 }, caption: 'First line\nSecond <b>line</b>', durationSeconds: 3, narrationAssetId: 'asset-voice' },
      { id: 'stop-gone', sceneId: 'scene-nowhere', durationSeconds: 3 },
      { id: 'stop-2', sceneId: 'scene-hall', caption: 'The hall', durationSeconds: 0 },
      { id: 'stop-3', sceneId: 'scene-garden', durationSeconds: Number.NaN },
    ],
  };
  return tour;
}

function writeVariant(name: string, tour: TourDocument): string {
  writeFileSync(join(packageDir, `${name}.html`), createStandaloneTourPlayer(tour));
  return `${name}.html`;
}

/**
 * Moves the paused page clock on in jumps until the check holds; each jump lets one frame run, so a
 * frame counts at most the player's own step cap. The pictures load in real time meanwhile.
 */
async function runUntil(page: Page, check: () => Promise<boolean>, what: string, stepMs = 250, maxSteps = 400): Promise<void> {
  for (let i = 0; i < maxSteps; i++) {
    if (await check()) return;
    await page.clock.fastForward(stepMs);
    await new Promise((done) => setTimeout(done, 5));
  }
  throw new Error(`timed out waiting for ${what}`);
}

const isHidden = (page: Page, selector: string) => page.locator(selector).evaluate((element) => (element as HTMLElement).hidden);
const loaded = (page: Page) => isHidden(page, '#loading');

async function openPage(file: string, options: { viewport?: typeof DESKTOP; clock?: boolean; refusedXr?: boolean } = {}): Promise<Page> {
  const page = await browser.context.newPage();
  if (options.viewport) await page.setViewportSize(options.viewport);
  // A headset that refuses its session: entering VR falls back to the stereo view on the page.
  if (options.refusedXr) await page.addInitScript(installXrEmulation, { refuse: true });
  await page.addInitScript(() => window.localStorage.setItem('vrTourLookHintSeen', '1'));
  page.on('pageerror', (error) => console.error('page error:', error.message));
  if (options.clock) {
    // The page's time stands still except when a test moves it.
    await page.clock.install({ time: 1_000_000 });
    await page.clock.pauseAt(1_001_000);
  }
  await page.goto(server.url + file);
  return page;
}

beforeAll(async () => {
  packageDir = writeFixturePackage({ width: 1024, thumbnails: false }).dir;
  writeFileSync(join(packageDir, 'assets', 'music.wav'), toneWav(4));
  writeFileSync(join(packageDir, 'assets', 'voice.wav'), toneWav(0.6));
  server = await serveFolder(packageDir);
  browser = await launchChromium(DESKTOP, ['--autoplay-policy=no-user-gesture-required']);
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
  if (packageDir) removeFolder(packageDir);
});

describe('the welcome page', () => {
  it.each(WELCOME_THEME_IDS.map((style) => [style]))('greets in the %s style on desktop and phone', async (style) => {
    const file = writeVariant(`welcome-${style}`, withWelcome(style, { highlight: style === 'showcase' ? 'New' : '', layout: style === 'cinematic' ? 'left' : style === 'branded' ? 'card' : 'center' }));
    for (const [device, viewport] of [['desktop', DESKTOP], ['phone', PHONE]] as const) {
      const page = await openPage(file, { viewport });
      await page.waitForFunction(() => document.getElementById('loading')?.hidden === true, undefined, { timeout: 60_000 });
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const screen = page.locator('#welcomeScreen');
      expect(await screen.isVisible()).toBe(true);
      expect(await screen.getAttribute('class')).toContain(`welcome-theme-${style}`);
      expect(await page.locator('#header').isVisible()).toBe(false);
      expect(await page.locator('#welcomeTitle').textContent()).toBe('Harbour Offices');
      expect(await page.locator('#welcomeEyebrow').textContent()).toBe('Open house');
      expect(await page.evaluate(() => document.activeElement?.id)).toBe('welcomeEnter');
      expect(await page.locator('#welcomeGuided').isVisible()).toBe(false);
      expect(await page.locator('#welcomeEnterVr').isVisible()).toBe(false);
      // Planet styles draw the opening scene as a planet behind the page.
      expect(await page.evaluate(() => document.getElementById('tour')!.classList.contains('welcome-open'))).toBe(true);
      await saveScreenshot(page, `welcome-${style}-${device}`);
      await page.close();
    }
  }, 240_000);

  it('sets its classes and variables, and falls back for colours that are not #rrggbb', async () => {
    const tour = withWelcome('branded', { layout: 'card', logoSize: 'large', overlay: 140, blur: 30, backgroundAssetId: 'asset-panorama-B' });
    tour.theme = { ...tour.theme!, accentColor: 'red; color: blue', primaryColor: '#102030' };
    tour.assets.find((asset) => asset.id === 'asset-panorama-B')!.relativePath = 'assets/hall.jpg?a=")';
    const page = await openPage(writeVariant('welcome-variables', tour));
    await page.waitForFunction(() => document.getElementById('loading')?.hidden === true, undefined, { timeout: 60_000 });
    const screen = page.locator('#welcomeScreen');
    expect((await screen.getAttribute('class'))!.split(' ').sort()).toEqual(
      ['welcome-blurred', 'welcome-has-image', 'welcome-layout-card', 'welcome-logo-large', 'welcome-screen', 'welcome-theme-branded', 'welcome-tone-dark'].sort(),
    );
    const variables = await screen.evaluate((element) => {
      const style = (element as HTMLElement).style;
      return ['--welcome-overlay', '--welcome-accent', '--welcome-accent-text', '--welcome-brand-a', '--welcome-brand-b', '--welcome-blur', '--welcome-image'].map((name) => style.getPropertyValue(name));
    });
    expect(variables).toEqual(['0.95', '#f59e0b', '#111111', '#102030', '#f59e0b', '12px', 'url("assets/hall.jpg?a=\\22 )")']);
    // The escaped address stays one value: the browser reads the picture from it.
    const image = await page.evaluate(() => getComputedStyle(document.getElementById('welcomeScreen')!, '::before').backgroundImage);
    expect(image).toContain('hall.jpg?a=%22)');
    expect(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--tour-accent'))).toBe('#f59e0b');
    await page.close();
  });

  it('fades out on Enter and reveals the header, then the tour', async () => {
    const page = await openPage(writeVariant('welcome-enter', withWelcome('cinematic')), { clock: true });
    await runUntil(page, () => loaded(page), 'the first scene');
    expect(await page.locator('#header').isVisible()).toBe(false);
    await page.keyboard.press('Enter');
    expect(await page.locator('#welcomeScreen').getAttribute('class')).toContain('dismissed');
    expect(await page.locator('#header').isVisible()).toBe(true);
    expect(await isHidden(page, '#welcomeScreen')).toBe(false);
    await page.clock.runFor(430);
    expect(await isHidden(page, '#welcomeScreen')).toBe(true);
    expect(await page.evaluate(() => document.getElementById('tour')!.classList.contains('welcome-open'))).toBe(false);
    // The tour's interface follows on the next frame.
    await page.clock.runFor(50);
    expect(await page.locator('#sceneMenu').isVisible()).toBe(true);
    await page.close();
  });

  it('leaves a usable tour when the first scene fails behind it', async () => {
    const tour = withWelcome('planet');
    tour.settings = { startSceneId: 'scene-broken' };
    const page = await openPage(writeVariant('welcome-broken', tour), { clock: true });
    await runUntil(page, async () => !(await isHidden(page, '#error')), 'the error cover');
    await page.clock.runFor(500);
    expect(await isHidden(page, '#welcomeScreen')).toBe(true);
    expect(await page.locator('#header').isVisible()).toBe(true);
    expect(await page.evaluate(() => document.getElementById('tour')!.classList.contains('welcome-open'))).toBe(false);
    expect(await page.locator('#sceneMenuToggle').isVisible()).toBe(true);
    await saveScreenshot(page, 'welcome-broken-start');
    await page.close();
  });
});

describe('the header and the help overlay', () => {
  it('shows the tour logo, font and hidden title as the author set them', async () => {
    const tour = fixtureTour();
    tour.assets.push({ id: 'asset-logo', name: 'logo.jpg', kind: 'image', relativePath: 'assets/garden.jpg', mimeType: 'image/jpeg' });
    tour.theme = { ...tour.theme!, logoAssetId: 'asset-logo' };
    tour.viewer = { ...tour.viewer!, showTitle: false, fontStyle: 'classic', logoPosition: 'bottom-right' };
    const page = await openPage(writeVariant('header-branding', tour));
    await page.waitForFunction(() => document.getElementById('loading')?.hidden === true, undefined, { timeout: 60_000 });
    expect(await page.locator('#header').getAttribute('class')).toContain('title-hidden');
    expect(await page.locator('#title').isVisible()).toBe(false);
    expect(await page.evaluate(() => getComputedStyle(document.body).fontFamily)).toContain('Georgia');
    const logo = page.locator('.tour-corner-logo');
    expect(await logo.getAttribute('alt')).toBe('Fixture <Tour> & "Friends"');
    const box = (await logo.boundingBox())!;
    expect(DESKTOP.height - (box.y + box.height)).toBeCloseTo(16, 0);
    await saveScreenshot(page, 'header-corner-logo');
    await page.close();
  });

  it('opens by keyboard, lists what the tour has, and gives the focus back', async () => {
    const page = await openPage('index.html', { clock: true });
    await runUntil(page, () => loaded(page), 'the first scene');
    await page.focus('#helpButton');
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'How to explore this tour' });
    await page.clock.runFor(300);
    expect(await dialog.isVisible()).toBe(true);
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Got it');
    expect(await dialog.locator('.help-item strong').allTextContents()).toEqual(['Look around', 'Zoom', 'Hotspots', 'Move around', 'VR headset']);
    await saveScreenshot(page, 'help-overlay');
    // Escape closes only the dialog: the view does not change and no other handler sees it.
    await page.evaluate(() => {
      const counter = window as unknown as { escapesHeard: number };
      counter.escapesHeard = 0;
      window.addEventListener('keydown', (event) => {
        if (event.key === 'Escape') counter.escapesHeard += 1;
      });
    });
    await page.keyboard.press('Escape');
    await page.clock.runFor(250);
    expect(await page.locator('.help-overlay').count()).toBe(0);
    expect(await page.evaluate(() => (window as unknown as { escapesHeard: number }).escapesHeard)).toBe(0);
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('helpButton');
    await page.close();
  });
});

describe('the guided tour', () => {
  const text = (page: Page, selector: string) => page.locator(selector).textContent();
  const view = (page: Page) => page.evaluate(() => (window as unknown as { __vrSyncViewHooks: { getView(): { yaw: number; pitch: number; fov: number } } }).__vrSyncViewHooks.getView());

  it('plays its stops with captions, turns to each view and ends with a toast', async () => {
    const page = await openPage(writeVariant('guided', withGuidedTour()), { clock: true, viewport: SMALL });
    await runUntil(page, () => loaded(page), 'the first scene');
    await page.clock.runFor(100);
    expect(await text(page, '#guidedTourToggle')).toBe('Play tour');
    expect(await page.locator('#guidedTourBar').isVisible()).toBe(false);
    await page.click('#guidedTourToggle');
    expect(await text(page, '#guidedTourToggle')).toBe('Stop tour');
    expect(await page.locator('#guidedTourToggle').getAttribute('aria-label')).toBe('Stop the guided tour');
    await runUntil(page, async () => (await text(page, '#guidedTourCount')) === '1 / 3', 'the first stop');
    expect(await text(page, '#guidedTourTitle')).toBe('Lobby');
    // The caption is text: its markup shows as written and its line break stays.
    expect(await page.locator('#guidedTourCaption b').count()).toBe(0);
    expect(await page.locator('#guidedTourCaption').innerText()).toBe('First line\nSecond <b>line</b>');
    expect(await page.locator('#sceneMenu').isVisible()).toBe(false);
    // The turn to yaw 90 lasts 90 × 14 = 1260 ms.
    await page.clock.fastForward(1400);
    await page.clock.fastForward(20);
    expect(await view(page)).toMatchObject({ yaw: expect.closeTo(90, 0), pitch: expect.closeTo(10, 0), fov: expect.closeTo(60, 0) });
    await saveScreenshot(page, 'guided-first-stop');
    await runUntil(page, async () => (await text(page, '#guidedTourCount')) === '2 / 3', 'the second stop (the missing scene is dropped)');
    expect(await text(page, '#guidedTourTitle')).toBe('Hall');
    // A stop of 0 s lasts the editor's least, 3 s; one with no number 8 s.
    await runUntil(page, async () => (await text(page, '#guidedTourCount')) === '3 / 3', 'the third stop');
    await runUntil(page, async () => (await page.locator('#tourToast').textContent()) === 'End of the guided tour - look around freely', 'the end toast');
    expect(await page.locator('#guidedTourBar').isVisible()).toBe(false);
    expect(await text(page, '#guidedTourToggle')).toBe('Play tour');
    await page.close();
  });

  it('pauses for a press on the view but not on its bar, and loops', async () => {
    const page = await openPage(writeVariant('guided-loop', withGuidedTour({ loop: true })), { clock: true, viewport: SMALL });
    await runUntil(page, () => loaded(page), 'the first scene');
    await page.clock.runFor(100);
    await page.click('#guidedTourToggle');
    await runUntil(page, async () => (await text(page, '#guidedTourCount')) === '1 / 3', 'the first stop');
    await page.click('#guidedTourNext');
    await runUntil(page, async () => (await text(page, '#guidedTourCount')) === '2 / 3', 'the next stop');
    expect(await page.locator('#guidedTourBar').getAttribute('class')).not.toContain('paused');
    await page.mouse.click(380, 120);
    expect(await page.locator('#guidedTourBar').getAttribute('class')).toContain('paused');
    expect(await page.locator('#guidedTourPause').getAttribute('aria-label')).toBe('Continue');
    await page.click('#guidedTourPause');
    expect(await page.locator('#guidedTourBar').getAttribute('class')).not.toContain('paused');
    await page.click('#guidedTourNext');
    await runUntil(page, async () => (await text(page, '#guidedTourCount')) === '3 / 3', 'the last stop');
    await runUntil(page, async () => (await text(page, '#guidedTourCount')) === '1 / 3', 'the first stop again');
    expect(await page.locator('#guidedTourBar').isVisible()).toBe(true);
    await page.close();
  });

  it('starts by itself once, and a kiosk plays it again after the visitor left it idle, but not over an open panel', async () => {
    const page = await openPage(writeVariant('guided-kiosk', withGuidedTour({ autoStart: true, idleRestartSeconds: 20 })), { clock: true, viewport: SMALL });
    await runUntil(page, () => loaded(page), 'the first scene');
    await runUntil(page, async () => (await text(page, '#guidedTourCount')) === '1 / 3', 'the tour starting by itself');
    await page.click('#guidedTourToggle');
    expect(await text(page, '#guidedTourToggle')).toBe('Play tour');
    // Started once: a few seconds on, it stays stopped. The visitor opens the reception's panel.
    for (let i = 0; i < 8; i++) await page.clock.fastForward(250);
    expect(await text(page, '#guidedTourToggle')).toBe('Play tour');
    await page.click('[data-hotspot-id="hotspot-info"]');
    await page.waitForSelector('#message.visible');
    // Twice the idle time with the panel open: the visitor is reading, the tour waits.
    await page.clock.fastForward(40_000);
    for (let i = 0; i < 4; i++) await page.clock.fastForward(250);
    expect(await text(page, '#guidedTourToggle')).toBe('Play tour');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#message.visible', { state: 'detached' });
    // Left alone for the idle time after the panel closed, it starts again from its first stop.
    await page.clock.fastForward(18_000);
    for (let i = 0; i < 4; i++) await page.clock.fastForward(250);
    expect(await text(page, '#guidedTourToggle')).toBe('Play tour');
    await runUntil(page, async () => (await text(page, '#guidedTourCount')) === '1 / 3', 'the idle restart', 250, 12);
    await page.close();
  });

  it('stops when the visitor enters VR, and stays stopped after leaving it', async () => {
    const page = await openPage(writeVariant('guided-vr', withGuidedTour()), { clock: true, viewport: SMALL, refusedXr: true });
    await runUntil(page, () => loaded(page), 'the first scene');
    await page.clock.runFor(100);
    await page.click('#guidedTourToggle');
    await runUntil(page, async () => (await text(page, '#guidedTourCount')) === '1 / 3', 'the first stop');
    await page.click('#enterVr');
    await runUntil(page, async () => (await page.locator('#tour').getAttribute('class'))!.includes('vr-active'), 'the stereo view');
    expect(await text(page, '#guidedTourToggle')).toBe('Play tour');
    await page.click('#enterVr');
    await runUntil(page, async () => !(await page.locator('#tour').getAttribute('class'))!.includes('vr-active'), 'the flat view again');
    for (let i = 0; i < 8; i++) await page.clock.fastForward(250);
    expect(await page.locator('#guidedTourBar').isVisible()).toBe(false);
    expect(await text(page, '#guidedTourToggle')).toBe('Play tour');
    await page.close();
  });

  it('steps the music down while the voice-over speaks and back after', async () => {
    const page = await openPage(writeVariant('guided-voice', withGuidedTour()), { clock: true, viewport: SMALL });
    await runUntil(page, () => loaded(page), 'the first scene');
    await page.clock.runFor(100);
    const volume = () => page.locator('#backgroundAudio').evaluate((audio) => (audio as HTMLAudioElement).volume);
    await page.click('#guidedTourToggle');
    await runUntil(page, async () => (await volume()) === 0.12, 'the ducked music');
    expect(await page.locator('#narrationAudio').evaluate((audio) => (audio as HTMLAudioElement).src)).toContain('assets/voice.wav');
    // The 0.6 s voice-over plays in real time; its end brings the music back.
    await expect.poll(volume, { timeout: 10_000 }).toBe(0.45);
    await page.close();
  });

  it('does not wait for ever on a voice-over that never arrives', async () => {
    const page = await openPage(writeVariant('guided-stalled', withGuidedTour({ narration: 'assets/stalled.wav' })), { clock: true, viewport: SMALL });
    await page.route('**/assets/stalled.wav', () => undefined);
    await runUntil(page, () => loaded(page), 'the first scene');
    await page.clock.runFor(100);
    await page.click('#guidedTourToggle');
    await runUntil(page, async () => (await text(page, '#guidedTourCount')) === '1 / 3', 'the first stop');
    // The stop's 3 s are over, but its voice-over might still come: the stop waits.
    for (let i = 0; i < 14; i++) await page.clock.fastForward(250);
    expect(await text(page, '#guidedTourCount')).toBe('1 / 3');
    expect(await page.locator('#narrationAudio').evaluate((audio) => (audio as HTMLAudioElement).currentTime)).toBe(0);
    // A voice-over that has not moved for 4 s no longer holds it.
    await runUntil(page, async () => (await text(page, '#guidedTourCount')) === '2 / 3', 'the next stop', 250, 8);
    await page.close();
  });
});
