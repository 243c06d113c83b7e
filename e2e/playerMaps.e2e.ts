// The maps in a real browser: the corner floor-plan map with its pins, "Go to" and the view cone turning
// with the view, hiding it remembered over a reload, the large map as a dialog, as a side panel and not
// at all (corner layout), the tour map panel under the header button, and a tour whose only PDF is the
// contact brochure. The fixture tour is served by `orivex-studio serve` and driven by headless Chromium
// on a paused page clock.

import { copyFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { TourDocument } from '../document/index.ts';
import { createStandaloneTourPlayer } from '../player/generator/index.ts';
import { fixtureTour, launchChromium, removeFolder, ROOT, serveFolder, writeFixturePackage, type Browser, type RunningServer } from './playerPackage.ts';
import { makeFloorPlanJpeg } from './playerPictures.ts';
import { saveScreenshot } from './playerScreens.ts';
import { openTourOnPausedClock, runUntil } from './chromium.ts';

const VIEWPORT = { width: 1280, height: 720 };
const PHONE = { width: 390, height: 844 };

let packageDir = '';
let server: RunningServer;
let browser: Browser;

beforeAll(async () => {
  packageDir = writeFixturePackage({ width: 1024 }).dir;
  writeFileSync(join(packageDir, 'assets', 'plan.jpg'), makeFloorPlanJpeg(600, 400));
  copyFileSync(join(ROOT, 'e2e', 'fixtures', 'shared-mime-info.pdf'), join(packageDir, 'assets', 'brochure.pdf'));
  server = await serveFolder(packageDir);
  browser = await launchChromium(VIEWPORT);
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
  if (packageDir) removeFolder(packageDir);
});

/** The fixture tour on two floors: Lobby and Hall on the ground floor (with a pin of a deleted scene between them), Garden upstairs; a third, empty area. */
function mappedTour(layout?: 'dialog' | 'side' | 'corner'): TourDocument {
  const tour = fixtureTour();
  tour.areas.push({ id: 'area-empty', name: 'Cellar' });
  tour.assets.push({ id: 'asset-plan', name: 'plan.jpg', kind: 'image', relativePath: 'assets/plan.jpg', mimeType: 'image/jpeg' });
  tour.floorplans = [
    {
      id: 'floorplan-ground',
      name: 'Ground',
      assetId: 'asset-plan',
      pinStyle: 'number',
      north: 30,
      markers: [
        { id: 'm1', label: 'Lobby', sceneId: 'scene-lobby', x: 0.25, y: 0.6, heading: 90 },
        { id: 'm2', label: 'Gone', sceneId: 'scene-deleted', x: 0.5, y: 0.5 },
        { id: 'm3', label: '', sceneId: 'scene-hall', x: 0.75, y: 0.4 },
      ],
    },
    { id: 'floorplan-upper', name: 'Upper', assetId: 'asset-plan', markers: [{ id: 'm4', label: 'Garden', sceneId: 'scene-garden', x: 0.5, y: 0.5 }] },
  ];
  // The hall does not link back, so the lobby starts its area's chain.
  tour.scenes[1]!.hotspots = [];
  tour.scenes[0]!.quiz = { enabled: true, questions: [{ type: 'read-confirm', prompt: 'Look around', points: 1 }] };
  if (layout) tour.viewer = { ...tour.viewer, mapLayout: layout };
  return tour;
}

function writeVariant(name: string, tour: TourDocument): string {
  writeFileSync(join(packageDir, `${name}.html`), createStandaloneTourPlayer(tour));
  return `${name}.html`;
}

const hidden = (page: Page, selector: string) => page.locator(selector).evaluate((element) => (element as HTMLElement).hidden);
const text = (page: Page, selector: string) => page.locator(selector).evaluate((element) => element.textContent ?? '');
const labels = (page: Page, selector: string) => page.locator(selector).evaluateAll((nodes) => nodes.map((node) => node.getAttribute('aria-label') ?? node.getAttribute('title') ?? node.textContent));
const sceneName = (page: Page) => text(page, '#sceneName');

const openPage = (file: string, viewport = VIEWPORT): Promise<Page> => openTourOnPausedClock(browser.context, server.url + file, viewport);

async function goTo(page: Page, selector: string, name: string): Promise<void> {
  await page.locator(selector).click();
  await runUntil(page, async () => (await sceneName(page)) === name && (await hidden(page, '#loading')), name);
}

/** Lets the plan pictures of the shown maps load (in real time) while the page clock stands still. */
async function plansLoaded(page: Page): Promise<void> {
  const loaded = () => page.evaluate(() => [...document.querySelectorAll<HTMLImageElement>('.floor-plan-image')].every((image) => image.complete && image.naturalWidth > 0));
  await runUntil(page, loaded, 'the plan pictures', 50);
  // A frame drawn, so the view shows behind the maps.
  await page.clock.runFor(50);
}

describe('the corner map', () => {
  it('pins the visitor\'s scene, numbers pins over every marker, goes to a pin and follows the visitor to another floor', async () => {
    const page = await openPage(writeVariant('maps', mappedTour()));
    expect(await hidden(page, '.floor-minimap')).toBe(false);
    expect(await text(page, '.floor-minimap-name')).toBe('Ground');
    expect(await labels(page, '.floor-minimap .floor-plan-pin')).toEqual(['You are here: Lobby', 'Go to Hall']);
    expect(await page.locator('.floor-minimap .floor-plan-pin').allTextContents()).toEqual(['01', '03']);
    expect(await page.locator('.floor-minimap .floor-plan-pin.current').getAttribute('title')).toBe('Lobby');
    expect(await page.locator('.floor-minimap .floor-plan-compass').count()).toBe(1);
    await plansLoaded(page);
    await saveScreenshot(page, 'maps-corner-desktop');

    // Pointing at another scene's pin previews it; pointing at the visitor's own does not.
    await page.hover('.floor-minimap .floor-plan-pin[aria-label="Go to Hall"]');
    expect(await text(page, '.hotspot-preview.visible span')).toBe('Hall');
    await page.hover('.floor-minimap .floor-plan-pin.current');
    expect(await page.locator('.hotspot-preview.visible').count()).toBe(0);
    await goTo(page, '.floor-minimap .floor-plan-pin[aria-label="Go to Hall"]', 'Hall');
    expect(await page.locator('.hotspot-preview.visible').count()).toBe(0);
    expect(await labels(page, '.floor-minimap .floor-plan-pin')).toEqual(['Go to Lobby', 'You are here: Hall']);
    // The garden is pinned upstairs: the corner map goes up with the visitor; the chip of the tour map
    // panel takes them there.
    await page.locator('#mapToggle').click();
    expect(await hidden(page, '#mapPanel')).toBe(false);
    expect(await page.locator('.map-area-label').allTextContents()).toEqual(['Inside', 'Outside', 'Cellar']);
    expect(await page.locator('.map-area').nth(0).locator('.map-chip, .map-connector').evaluateAll((nodes) => nodes.map((node) => node.getAttribute('title') + (node.classList.contains('active') ? ' (active)' : '')))).toEqual([
      'Lobby',
      'Connected by a navigation hotspot',
      'Hall (active)',
      'Not directly linked',
      'Broken',
    ]);
    expect(await page.locator('.map-chip[title="Lobby"] .map-chip-quiz').getAttribute('title')).toBe('Has a training quiz');
    expect(await page.locator('.map-area').nth(2).locator('.map-area-empty').getAttribute('title')).toBe('No scenes in this area');
    // The broken scene's picture cannot load: its chip shows its initials instead.
    await runUntil(page, async () => (await text(page, '.map-chip[title="Broken"]')) === 'BR', 'the initials');
    await plansLoaded(page);
    await saveScreenshot(page, 'maps-tour-panel');
    await goTo(page, '.map-chip[title="Garden"]', 'Garden');
    expect(await hidden(page, '#mapPanel')).toBe(true);
    expect(await text(page, '.floor-minimap-name')).toBe('Upper');
    expect(await labels(page, '.floor-minimap .floor-plan-pin')).toEqual(['You are here: Garden']);
    await page.locator('.floor-minimap-button.previous').click();
    expect(await text(page, '.floor-minimap-name')).toBe('Ground');
    // A scene pinned nowhere (its picture is missing, too) leaves the floor as it was, with no highlight and no cone.
    await page.locator('#mapToggle').click();
    await page.locator('.map-chip[title="Broken"]').click();
    await runUntil(page, async () => (await sceneName(page)) === 'Broken', 'the broken scene');
    expect(await text(page, '.floor-minimap-name')).toBe('Ground');
    expect(await labels(page, '.floor-minimap .floor-plan-pin')).toEqual(['Go to Lobby', 'Go to Hall']);
    expect(await page.locator('.floor-minimap .floor-plan-radar').count()).toBe(0);
    await page.close();
  });

  it('turns the view cone with the view: heading 90 points right at yaw 0 and turns clockwise as the visitor turns right', async () => {
    const page = await openPage(writeVariant('maps', mappedTour()));
    const cone = page.locator('.floor-minimap .floor-plan-radar');
    expect(await cone.evaluate((element) => (element as HTMLElement).style.transform)).toBe('translate(-50%, -50%) rotate(90deg)');
    // The drawn wedge lies to the right of the pin, level with it.
    const offset = () =>
      page.evaluate(() => {
        const pin = document.querySelector('.floor-minimap .floor-plan-pin.current')!.getBoundingClientRect();
        const wedge = document.querySelector('.floor-minimap .floor-plan-radar path')!.getBoundingClientRect();
        return { dx: wedge.x + wedge.width / 2 - (pin.x + pin.width / 2), dy: wedge.y + wedge.height / 2 - (pin.y + pin.height / 2) };
      });
    const right = await offset();
    expect(right.dx).toBeGreaterThan(15);
    expect(Math.abs(right.dy)).toBeLessThan(3);
    for (let i = 0; i < 11; i++) await page.keyboard.press('ArrowRight');
    await page.clock.runFor(100);
    expect(await cone.evaluate((element) => (element as HTMLElement).style.transform)).toBe('translate(-50%, -50%) rotate(178deg)');
    const down = await offset();
    expect(down.dy).toBeGreaterThan(15);
    expect(Math.abs(down.dx)).toBeLessThan(3);
    await page.close();
  });
});

describe('hiding the corner map', () => {
  it('leaves the "Show the map" button in its place, and the choice holds over a reload', async () => {
    const file = writeVariant('maps', mappedTour());
    const page = await openPage(file);
    const stored = () => page.evaluate(() => window.localStorage.getItem('vrTourMinimapCollapsed'));
    await page.locator('.floor-minimap-button.hide').click();
    expect(await hidden(page, '.floor-minimap')).toBe(true);
    expect(await page.locator('.floor-minimap-show').getAttribute('aria-label')).toBe('Show the map');
    expect(await stored()).toBe('1');
    await page.reload();
    await runUntil(page, async () => hidden(page, '#loading'), 'the reloaded scene');
    expect(await hidden(page, '.floor-minimap')).toBe(true);
    expect(await hidden(page, '.floor-minimap-show')).toBe(false);
    await page.clock.runFor(50);
    await saveScreenshot(page, 'maps-collapsed');
    await page.locator('.floor-minimap-show').click();
    expect(await stored()).toBe('0');
    await page.reload();
    await runUntil(page, async () => hidden(page, '#loading'), 'the reloaded scene');
    expect(await hidden(page, '.floor-minimap')).toBe(false);
    expect(await hidden(page, '.floor-minimap-show')).toBe(true);
    await page.close();
  });
});

describe('the large map', () => {
  it('opens as a dialog with floor tabs and closes by Escape, by the dimmed page and after a pin', async () => {
    const page = await openPage(writeVariant('maps-dialog', mappedTour('dialog')));
    const modal = '.floor-map-modal';
    await page.locator('.floor-minimap-button.enlarge').click();
    expect(await hidden(page, modal)).toBe(false);
    expect(await page.locator(modal).getAttribute('class')).toBe('floor-map-modal');
    expect(await page.locator('.floor-map-tab').allTextContents()).toEqual(['Ground', 'Upper']);
    expect(await text(page, '.floor-map-tab.active')).toBe('Ground');
    expect(await labels(page, '.floor-map-plan .floor-plan-pin')).toEqual(['You are here: Lobby', 'Go to Hall']);
    await page.locator('.floor-map-tab', { hasText: 'Upper' }).click();
    expect(await labels(page, '.floor-map-plan .floor-plan-pin')).toEqual(['Go to Garden']);
    await page.keyboard.press('Escape');
    expect(await hidden(page, modal)).toBe(true);
    // Pressing the plan enlarges it too; a press on the dimmed page beside the dialog closes it.
    await page.locator('.floor-minimap-plan').click({ position: { x: 10, y: 10 } });
    expect(await hidden(page, modal)).toBe(false);
    await plansLoaded(page);
    await saveScreenshot(page, 'maps-dialog-desktop');
    await page.mouse.click(8, 360);
    expect(await hidden(page, modal)).toBe(true);
    await page.locator('.floor-minimap-button.enlarge').click();
    await goTo(page, '.floor-map-plan .floor-plan-pin[aria-label="Go to Hall"]', 'Hall');
    expect(await hidden(page, modal)).toBe(true);
    await page.close();
  });

  it('opens as a side panel that stays open while the visitor hops between pins', async () => {
    const page = await openPage(writeVariant('maps-side', mappedTour('side')));
    await page.locator('.floor-minimap-button.enlarge').click();
    expect(await page.locator('.floor-map-modal').getAttribute('class')).toBe('floor-map-modal side');
    expect(await page.locator('#tour').evaluate((tour) => tour.classList.contains('map-side-open'))).toBe(true);
    expect(await hidden(page, '.floor-minimap')).toBe(true);
    await goTo(page, '.floor-map-plan .floor-plan-pin[aria-label="Go to Hall"]', 'Hall');
    expect(await hidden(page, '.floor-map-modal')).toBe(false);
    expect(await labels(page, '.floor-map-plan .floor-plan-pin')).toEqual(['Go to Lobby', 'You are here: Hall']);
    expect(await page.locator('.floor-map-plan .floor-plan-radar').count()).toBe(1);
    await plansLoaded(page);
    await saveScreenshot(page, 'maps-side-desktop');
    await page.locator('.floor-map-close').click();
    expect(await hidden(page, '.floor-map-modal')).toBe(true);
    expect(await page.locator('#tour').evaluate((tour) => tour.classList.contains('map-side-open'))).toBe(false);
    expect(await hidden(page, '.floor-minimap')).toBe(false);
    await page.close();
  });

  it('stays closed in the corner layout: no enlarge button, and pressing the plan does nothing', async () => {
    const page = await openPage(writeVariant('maps-corner', mappedTour('corner')));
    expect(await page.locator('.floor-minimap-button.enlarge').count()).toBe(0);
    await page.locator('.floor-minimap-plan').click({ position: { x: 10, y: 10 } });
    expect(await hidden(page, '.floor-map-modal')).toBe(true);
    await page.close();
  });
});

describe('on a phone', () => {
  it.each(['dialog', 'side'] as const)('shows the corner map and the %s layout within the screen', async (layout) => {
    const page = await openPage(writeVariant(`maps-phone-${layout}`, mappedTour(layout)), PHONE);
    const box = await page.locator('.floor-minimap').boundingBox();
    expect(box).toMatchObject({ x: 12, y: 112, width: 156 });
    await plansLoaded(page);
    if (layout === 'dialog') await saveScreenshot(page, 'maps-corner-phone');
    await page.locator('.floor-minimap-button.enlarge').click();
    await plansLoaded(page);
    const dialog = await page.locator('.floor-map-dialog').boundingBox();
    expect(dialog!.x).toBeGreaterThanOrEqual(0);
    expect(dialog!.x + dialog!.width).toBeLessThanOrEqual(PHONE.width);
    expect(dialog!.y + dialog!.height).toBeLessThanOrEqual(PHONE.height);
    await saveScreenshot(page, `maps-${layout}-phone`);
    await page.close();
  });
});

describe('a brochure as the tour\'s only PDF', () => {
  it('opens from the contact rail and its first page renders', async () => {
    const tour = fixtureTour();
    tour.assets.push({ id: 'asset-brochure', name: 'brochure.pdf', kind: 'document', relativePath: 'assets/brochure.pdf', mimeType: 'application/pdf' });
    tour.viewer = { ...tour.viewer, contact: { ...tour.viewer.contact, enabled: true, brochureAssetId: 'asset-brochure' } };
    const page = await openPage(writeVariant('brochure', tour));
    await runUntil(page, async () => !(await hidden(page, 'nav.contact-rail')), 'the rail');
    await page.locator('.contact-rail-item.brochure').click();
    await runUntil(page, async () => (await page.locator('#message canvas.document-page').getAttribute('aria-label').catch(() => null)) === '1 / 17', 'the first page');
    const drawn = await page.locator('#message canvas.document-page').evaluate((canvas) => (canvas as HTMLCanvasElement).width > 0);
    expect(drawn).toBe(true);
    await page.close();
  });
});
