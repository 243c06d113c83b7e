// The information panel in a real browser: every panel kind opened from its marker in a tour served by
// `orivex-studio serve`, with a real picture gallery, a real video and a real sound (tiny committed
// fixtures), hostile description text, the sizes, keyboard closing and where the focus goes.

import { copyFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { Hotspot, TourAsset } from '../document/index.ts';
import { makeEquirectJpeg } from './playerPictures.ts';
import { fixtureTour, launchChromium, removeFolder, ROOT, serveFolder, writeFixturePackage, type Browser, type RunningServer } from './playerPackage.ts';
import { saveScreenshot } from './playerScreens.ts';

const VIEWPORT = { width: 1000, height: 700 };
const FIXTURES = join(ROOT, 'e2e', 'fixtures');

const asset = (id: string, kind: TourAsset['kind'], file: string, mimeType: string): TourAsset => ({
  id,
  name: file,
  kind,
  relativePath: `assets/${file}`,
  mimeType,
});

const ASSETS: TourAsset[] = [
  asset('asset-image-a', 'image', 'pic-a.jpg', 'image/jpeg'),
  asset('asset-image-b', 'image', 'pic-b.jpg', 'image/jpeg'),
  asset('asset-image-c', 'image', 'pic-c.jpg', 'image/jpeg'),
  asset('asset-video', 'video', 'clip.webm', 'video/webm'),
  asset('asset-audio', 'audio', 'chime.ogg', 'audio/ogg'),
  asset('asset-document', 'document', 'manual.pdf', 'application/pdf'),
  asset('asset-object', 'object', 'tv.glb', 'model/gltf-binary'),
];

// `asset-image-gone` is named by gallery entries but is not among the tour's assets.
const at = (yaw: number, pitch: number) => ({ yaw, pitch });

// The garden holds one marker per panel kind, all within its start view.
const GARDEN_HOTSPOTS: Hotspot[] = [
  {
    id: 'hs-hostile',
    type: 'info',
    label: 'Notes',
    title: 'Visitor <notes>',
    position: at(-30, 22),
    popupSize: 'small',
    imageAssetId: 'asset-image-a',
    linkUrl: 'shop.example.com',
    linkLabel: 'Open the shop',
    description: [
      'Hello **world** and *you*',
      '<img src=x onerror="window.pwned = 1"><script>window.pwned = 2</script>',
      '[bad](javascript:window.pwned=3) [good](example.com) [data](data:text/html,<b>x</b>)',
      '',
      '- one',
      '• two',
    ].join('\n'),
  },
  { id: 'hs-plain', type: 'info', label: 'Plain', position: at(-10, 22), popupSize: 'large' },
  { id: 'hs-picture', type: 'image', label: 'Picture', position: at(10, 22), assetId: 'asset-image-a', caption: 'The front door', gallery: [{ assetId: 'asset-image-gone' }] },
  {
    id: 'hs-gallery',
    type: 'image',
    label: 'Gallery',
    position: at(30, 22),
    assetId: 'asset-image-a',
    caption: 'First',
    gallery: [{ assetId: 'asset-image-b', caption: 'Second' }, { assetId: 'asset-image-gone' }, { assetId: 'asset-image-c' }],
  },
  { id: 'hs-video', type: 'video', label: 'Video', position: at(-30, -20), assetId: 'asset-video', autoplay: true, muted: true, loop: true, description: 'A short clip.' },
  { id: 'hs-audio', type: 'audio', label: 'Sound', position: at(-10, -20), assetId: 'asset-audio', autoplay: true, loop: true },
  { id: 'hs-document', type: 'document', label: 'Manual', position: at(10, -20), assetId: 'asset-document', startPage: 2 },
  { id: 'hs-object', type: 'object', label: 'Television', position: at(30, -20), assetId: 'asset-object' },
];

let dir = '';
let server: RunningServer;
let browser: Browser;

beforeAll(async () => {
  const tour = fixtureTour();
  tour.assets = [...tour.assets, ...ASSETS];
  tour.viewer = { ...tour.viewer, hotspotEntrance: 'off' };
  const garden = tour.scenes.find((scene) => scene.id === 'scene-garden')!;
  garden.hotspots = GARDEN_HOTSPOTS;
  dir = writeFixturePackage({ tour }).dir;
  writeFileSync(join(dir, 'assets', 'pic-a.jpg'), makeEquirectJpeg('A', 640, 320));
  writeFileSync(join(dir, 'assets', 'pic-b.jpg'), makeEquirectJpeg('B', 640, 320));
  writeFileSync(join(dir, 'assets', 'pic-c.jpg'), makeEquirectJpeg('C', 640, 320));
  copyFileSync(join(FIXTURES, 'clip.webm'), join(dir, 'assets', 'clip.webm'));
  copyFileSync(join(FIXTURES, 'chime.ogg'), join(dir, 'assets', 'chime.ogg'));
  copyFileSync(join(FIXTURES, 'shared-mime-info.pdf'), join(dir, 'assets', 'manual.pdf'));
  copyFileSync(join(ROOT, 'document', 'sample', 'qled-tv-exploded.glb'), join(dir, 'assets', 'tv.glb'));
  server = await serveFolder(dir);
  // Sounds may start without a gesture, as a visitor's earlier click would allow.
  browser = await launchChromium(VIEWPORT, ['--autoplay-policy=no-user-gesture-required']);
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
  if (dir) removeFolder(dir);
});

async function openGarden(): Promise<Page> {
  const page = await browser.context.newPage();
  await page.addInitScript(() => {
    window.localStorage.setItem('vrTourLookHintSeen', '1');
    // Scene sounds are audio elements outside the page: keep hold of them to look at.
    const made: HTMLAudioElement[] = [];
    (window as unknown as { sceneAudios: HTMLAudioElement[] }).sceneAudios = made;
    const Original = window.Audio;
    window.Audio = function (src?: string) {
      const audio = new Original(src);
      made.push(audio);
      return audio;
    } as unknown as typeof Audio;
  });
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(`${server.url}#scene=scene-garden`);
  await page.waitForFunction(() => document.getElementById('loading')?.hidden === true, undefined, { timeout: 60_000 });
  // The scene menu's list starts open on wide screens; fold it so the panels show whole on screenshots.
  if (await page.locator('#sceneMenuList').isVisible()) await page.click('#sceneMenuToggle');
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return page;
}

const marker = (id: string) => `[data-hotspot-id="${id}"]`;

/** Activates a marker from the keyboard, as a visitor tabbing through the markers would. */
async function openWithKeyboard(page: Page, id: string): Promise<void> {
  await page.focus(marker(id));
  await page.keyboard.press('Enter');
  await expect.poll(() => page.locator('#message.visible').count()).toBe(1);
}

async function closeWithButton(page: Page): Promise<void> {
  await page.click('#message .message-close');
  await expect.poll(() => page.locator('#message.visible').count()).toBe(0);
}

function panelBox(page: Page) {
  return page.locator('#message').evaluate((node) => {
    const box = node.getBoundingClientRect();
    return { width: box.width, height: box.height, centreX: box.left + box.width / 2, centreY: box.top + box.height / 2 };
  });
}

let page: Page;

describe('the information panel', () => {
  beforeAll(async () => {
    page = await openGarden();
  });
  afterAll(async () => {
    await page?.close();
  });

  it('renders formatted text and never the markup a hostile description carries', async () => {
    await openWithKeyboard(page, 'hs-hostile');
    await saveScreenshot(page, 'panel-info-small');
    expect(await page.locator('#message .message-title').textContent()).toBe('Visitor <notes>');
    const body = page.locator('#message .message-body');
    expect(await body.locator('strong').allTextContents()).toEqual(['world']);
    expect(await body.locator('em').allTextContents()).toEqual(['you']);
    expect(await body.locator('li').allTextContents()).toEqual(['one', 'two']);
    expect(await body.textContent()).toContain('<img src=x onerror="window.pwned = 1"><script>window.pwned = 2</script>');
    const report = await page.evaluate(() => {
      const message = document.getElementById('message')!;
      const elements = [...message.querySelectorAll('*')];
      return {
        pwned: (window as unknown as { pwned?: number }).pwned ?? null,
        tags: [...new Set([...message.querySelector('.message-body')!.querySelectorAll('*')].map((node) => node.tagName.toLowerCase()))].sort(),
        eventAttributes: elements.flatMap((node) => [...node.attributes].map((a) => a.name)).filter((name) => name.startsWith('on')),
        links: [...message.querySelectorAll('a')].map((a) => ({ text: a.textContent, href: a.getAttribute('href'), target: a.target, rel: a.rel })),
      };
    });
    expect(report).toEqual({
      pwned: null,
      tags: ['a', 'br', 'em', 'li', 'p', 'strong', 'ul'],
      eventAttributes: [],
      links: [
        { text: 'good', href: 'https://example.com/', target: '_blank', rel: 'noopener noreferrer' },
        { text: 'Open the shop\u2197', href: 'https://shop.example.com/', target: '_blank', rel: 'noopener noreferrer' },
      ],
    });
    // The unsafe links are left as their labels.
    expect(await body.textContent()).toContain('bad good data');
    // The info point's picture sits above its text and has loaded.
    expect(await page.locator('#message > img.message-picture').evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(640);
  });

  it('has the width of its size, centred, and scrolls within 82 % of the height', async () => {
    expect((await panelBox(page)).width).toBe(380);
    await closeWithButton(page);
    await openWithKeyboard(page, 'hs-plain');
    expect(await page.locator('#message .message-body').textContent()).toBe('No description added.');
    await saveScreenshot(page, 'panel-info-large');
    const large = await panelBox(page);
    expect(large.width).toBe(900);
    expect(large.centreX).toBeCloseTo(VIEWPORT.width / 2, 0);
    expect(large.centreY).toBeCloseTo(VIEWPORT.height / 2, 0);
    await closeWithButton(page);
    await openWithKeyboard(page, 'hs-picture');
    expect((await panelBox(page)).width).toBe(560);
    await page.setViewportSize({ width: 480, height: 400 });
    const narrow = await panelBox(page);
    expect(narrow.width).toBe(480 - 36);
    expect(narrow.height).toBeLessThanOrEqual(400 * 0.82 + 0.5);
    expect(await page.locator('#message').evaluate((node) => node.scrollHeight > node.clientHeight && getComputedStyle(node).overflowY)).toBe('auto');
    await page.setViewportSize(VIEWPORT);
  });

  it('shows a single picture with its caption when only one of its pictures has a file', async () => {
    expect(await page.locator('#message .message-gallery').count()).toBe(0);
    const figure = page.locator('#message figure.message-figure');
    expect(await figure.locator('figcaption').textContent()).toBe('The front door');
    expect(await figure.locator('img').evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(640);
    expect(await figure.locator('img').evaluate((img) => img.getBoundingClientRect().height)).toBeLessThanOrEqual(260);
    await saveScreenshot(page, 'panel-picture');
    await closeWithButton(page);
  });

  it('pages through a gallery with its buttons, swipes and the arrow keys, wrapping around', async () => {
    await openWithKeyboard(page, 'hs-gallery');
    const gallery = page.locator('#message .message-gallery');
    const state = () =>
      gallery.evaluate((node) => ({
        count: node.querySelector('.message-gallery-count')!.textContent,
        picture: (node.querySelector('.message-gallery-image') as HTMLImageElement).src.split('/').pop(),
        caption: (node.querySelector('.message-gallery-caption') as HTMLElement).hidden ? null : node.querySelector('.message-gallery-caption')!.textContent,
      }));
    expect(await state()).toEqual({ count: '1 / 3', picture: 'pic-a.jpg', caption: 'First' });
    await saveScreenshot(page, 'panel-gallery');
    await page.click('#message .message-gallery-nav.prev');
    expect(await state()).toEqual({ count: '3 / 3', picture: 'pic-c.jpg', caption: null });
    await page.click('#message .message-gallery-nav.next');
    await page.click('#message .message-gallery-nav.next');
    expect(await state()).toEqual({ count: '2 / 3', picture: 'pic-b.jpg', caption: 'Second' });
    expect(await gallery.locator('.message-gallery-image').evaluate((img: HTMLImageElement) => img.decode().then(() => img.naturalWidth))).toBe(640);
    await saveScreenshot(page, 'panel-gallery-second');

    // A swipe of 40 px does nothing; 41 px to the left shows the next picture.
    const box = (await gallery.boundingBox())!;
    const swipe = async (distance: number) => {
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2 + distance, box.y + box.height / 2, { steps: 3 });
      await page.mouse.up();
    };
    await swipe(-40);
    expect((await state()).count).toBe('2 / 3');
    await swipe(-41);
    expect((await state()).count).toBe('3 / 3');
    await swipe(41);
    expect((await state()).count).toBe('2 / 3');

    // With the focus in the gallery the arrow keys page the pictures and leave the view alone.
    const yaw = () => page.evaluate(() => (window as unknown as { __vrSyncViewHooks: { getView(): { yaw: number } } }).__vrSyncViewHooks.getView().yaw);
    const before = await yaw();
    await page.focus('#message .message-gallery-nav.next');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    expect((await state()).count).toBe('1 / 3');
    await page.keyboard.press('ArrowLeft');
    expect((await state()).count).toBe('3 / 3');
    expect(await yaw()).toBe(before);
    await closeWithButton(page);
  });

  it('plays its video', async () => {
    await openWithKeyboard(page, 'hs-video');
    const video = page.locator('#message video.message-video');
    expect(await video.evaluate((node: HTMLVideoElement) => ({ controls: node.controls, inline: node.playsInline, loop: node.loop, muted: node.muted }))).toEqual({
      controls: true,
      inline: true,
      loop: true,
      muted: true,
    });
    await expect.poll(() => video.evaluate((node: HTMLVideoElement) => !node.paused && node.currentTime > 0.3), { timeout: 15_000 }).toBe(true);
    expect(await video.evaluate((node: HTMLVideoElement) => [node.videoWidth, node.videoHeight])).toEqual([160, 90]);
    expect(await page.locator('#message .message-body').textContent()).toBe('A short clip.');
    await saveScreenshot(page, 'panel-video');
    const element = await video.elementHandle();
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('#message.visible').count()).toBe(0);
    // Closed, the video is out of the page, stopped, and holds no file any more.
    expect(await element!.evaluate((node: HTMLVideoElement) => ({ inPage: node.isConnected, paused: node.paused, source: node.getAttribute('src') }))).toEqual({
      inPage: false,
      paused: true,
      source: null,
    });
  });

  it('plays its sound from the panel, taking over from the scene sound', async () => {
    const sceneSound = () =>
      page.evaluate(() => (window as unknown as { sceneAudios: HTMLAudioElement[] }).sceneAudios.map((audio) => ({ file: audio.src.split('/').pop(), paused: audio.paused })));
    await expect.poll(sceneSound).toEqual([{ file: 'chime.ogg', paused: false }]);
    await openWithKeyboard(page, 'hs-audio');
    expect(await sceneSound()).toEqual([{ file: 'chime.ogg', paused: true }]);
    expect(await page.locator('#message .message-body').textContent()).toBe('chime.ogg');
    const audio = page.locator('#message audio.message-audio');
    expect(await audio.evaluate((node: HTMLAudioElement) => node.controls && !node.autoplay)).toBe(true);
    await saveScreenshot(page, 'panel-audio');
    // The play button sits at the left end of the controls.
    const box = (await audio.boundingBox())!;
    await page.mouse.click(box.x + 26, box.y + box.height / 2);
    await expect.poll(() => audio.evaluate((node: HTMLAudioElement) => !node.paused && node.currentTime > 0.2), { timeout: 15_000 }).toBe(true);
    expect(await audio.evaluate((node: HTMLAudioElement) => Math.round(node.duration * 10) / 10)).toBe(2);
    await closeWithButton(page);
  });

  it('hands the document and model kinds a viewer area of their own', async () => {
    for (const [id, kind] of [
      ['hs-document', 'document'],
      ['hs-object', 'model'],
    ] as const) {
      await openWithKeyboard(page, id);
      const area = page.locator(`#message > .panel-viewer.${kind}-panel`);
      expect({ id, areas: await area.count(), filled: await area.evaluate((node) => node.childElementCount > 0) }).toEqual({ id, areas: 1, filled: true });
      await saveScreenshot(page, `panel-${kind}`);
      await page.keyboard.press('Escape');
      await expect.poll(() => page.locator('#message .panel-viewer').count()).toBe(0);
    }
  });
});

describe('panel keyboard, focus and closing', () => {
  beforeAll(async () => {
    page = await openGarden();
  });
  afterAll(async () => {
    await page?.close();
  });

  const focused = () => page.evaluate(() => (document.activeElement as HTMLElement | null)?.dataset.hotspotId ?? document.activeElement?.className ?? null);

  it('takes the focus when it opens and gives it back when Escape closes it', async () => {
    await openWithKeyboard(page, 'hs-plain');
    expect(await page.evaluate(() => document.getElementById('message')!.contains(document.activeElement))).toBe(true);
    expect(await page.locator('#message').getAttribute('role')).toBe('dialog');
    expect(await page.locator('#message').evaluate((node) => document.getElementById(node.getAttribute('aria-labelledby')!)?.textContent)).toBe('Plain');
    await page.keyboard.press('Tab');
    expect(await focused()).toBe('message-close');
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('#message.visible').count()).toBe(0);
    expect(await focused()).toBe('hs-plain');
  });

  it('closes with its Close button from the keyboard, the focus going back to the marker', async () => {
    await openWithKeyboard(page, 'hs-picture');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await expect.poll(() => page.locator('#message.visible').count()).toBe(0);
    expect(await focused()).toBe('hs-picture');
  });

  it('replaces its content for another hotspot and still returns the focus to the first marker', async () => {
    await openWithKeyboard(page, 'hs-picture');
    await page.evaluate(() => (document.querySelector('[data-hotspot-id="hs-plain"]') as HTMLElement).click());
    await expect.poll(() => page.locator('#message .message-title').textContent()).toBe('Plain');
    expect(await page.locator('#message .message-figure').count()).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('#message.visible').count()).toBe(0);
    expect(await focused()).toBe('hs-picture');
  });

  it('folds the open scene menu list when a panel opens, so the list never covers the panel', async () => {
    if (!(await page.locator('#sceneMenuList').isVisible())) await page.click('#sceneMenuToggle');
    await openWithKeyboard(page, 'hs-picture');
    await expect.poll(() => page.locator('#sceneMenuList').isVisible()).toBe(false);
    const box = (await page.locator('#message').boundingBox())!;
    const onTop = await page.evaluate(
      ({ x, y }) => document.elementFromPoint(x, y)?.closest('#message') !== null,
      { x: box.x + box.width / 2, y: box.y + box.height - 8 },
    );
    expect(onTop).toBe(true);
    await page.keyboard.press('Escape');
  });

  it('closes and stops its media when the scene changes', async () => {
    await openWithKeyboard(page, 'hs-video');
    const video = (await page.locator('#message video').elementHandle())!;
    await expect.poll(() => video.evaluate((node: HTMLVideoElement) => !node.paused)).toBe(true);
    if (!(await page.locator('#sceneMenuList').isVisible())) await page.click('#sceneMenuToggle');
    await page.click('.scene-menu-tab:has-text("Inside")');
    await page.click('.scene-menu-item[data-scene-id="scene-lobby"]');
    await expect.poll(() => page.locator('#sceneName').textContent()).toBe('Lobby');
    expect(await page.locator('#message.visible').count()).toBe(0);
    expect(await video.evaluate((node: HTMLVideoElement) => ({ inPage: node.isConnected, paused: node.paused }))).toEqual({ inPage: false, paused: true });
  });
});
