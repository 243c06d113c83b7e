// The tour-wide settings, the guided tour, a room quiz and floor-plan pins, authored in Chromium through
// the editor's pages the way an author does it.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { basename, join } from 'node:path';
import type { Page } from 'playwright-core';
import { screenshotDir, openEditorInBrowser, type EditorInBrowser } from './editorSupport.ts';

const FLOOR_PLAN_PICTURE = '/usr/share/xplanet/images/earth.jpg';
/** A real PDF: the shared MIME database's 17-page manual. */
const BROCHURE_FILE = join(import.meta.dirname, 'fixtures', 'shared-mime-info.pdf');

let editor: EditorInBrowser;
let page: Page;

const status = () => page.textContent('[data-testid="status-line"]');
const openSection = (title: string) => page.click(`nav button.nav-item[title="${title}"]`);
const openTab = (label: string) => page.click(`.settings-tabs button:has-text("${label}")`);
const field = (label: string) => page.locator('label.field', { has: page.locator(`span:text-is("${label}")`) });

beforeAll(async () => {
  editor = await openEditorInBrowser();
  page = editor.page;
});

afterAll(async () => {
  await editor?.close();
});

describe('settings pages', () => {
  it('sets the theme, the welcome page and the contact buttons, with hints under the contact fields', async () => {
    await openSection('Settings');
    await openTab('Look');
    await page.locator('input[aria-label="Accent colour"]').fill('#10b981');
    expect(await status()).toBe('Updated project theme');
    expect(await page.locator('input[aria-label="Accent colour"]').inputValue()).toBe('#10b981');

    await openTab('Welcome page');
    await page.click('label.toggle-row:has-text("Show a welcome page before the tour")');
    await page.click('.style-option:has-text("Cinematic")');
    await field('Title').locator('input').fill('Welcome to the plant');
    expect(await status()).toBe('Updated welcome page');
    expect(await page.getAttribute('.style-option:has-text("Cinematic")', 'aria-checked')).toBe('true');

    await openTab('Contact bar');
    await page.click('label.toggle-row:has-text("Show the contact bar")');
    const phone = field('Call');
    await phone.locator('input').fill('12');
    expect(await phone.locator('.field-problem').textContent()).toBe('Enter a phone number.');
    await phone.locator('input').fill('+1 (555) 010-2030');
    expect(await phone.textContent()).toContain("Opens the phone's dialler.");
    await field('Email').locator('input').fill('hello@example');
    expect(await field('Email').locator('.field-problem').textContent()).toBe("That doesn't look like an email address.");
    await field('Email').locator('input').fill('hello@example.com');
    expect(await field('Email').textContent()).toContain('Opens a new email to you.');
    expect(await status()).toBe('Updated visitor experience');
    const brochure = page.waitForEvent('filechooser');
    await page.click('button:has-text("Add brochure")');
    await (await brochure).setFiles(BROCHURE_FILE);
    await page.waitForFunction(() => document.querySelector('[data-testid="status-line"]')?.textContent?.startsWith('Added brochure '));
    expect(await field('Brochure').locator('select option:checked').textContent()).toBe(basename(BROCHURE_FILE));
    await page.screenshot({ path: join(screenshotDir, 'editor-settings-contact.png') });

    // The last section shown is remembered for the next visit.
    expect(await page.evaluate(() => localStorage.getItem('vrt-editor-settings-section'))).toBe('contact');
  });

  it('authors a two-question quiz for a room', async () => {
    await openTab('General');
    const quiz = page.locator('[data-testid="quiz-editor"]');
    await quiz.locator('label.toggle-row').first().click();
    await quiz.locator('button:has-text("Multiple choice")').click();
    await quiz.locator('button:has-text("Read and confirm")').click();
    const first = quiz.locator('fieldset.quiz-question').nth(0);
    await first.locator('input[aria-label="Question"]').fill('Which colour marks an emergency stop?');
    await first.locator('input[aria-label="Answer 1"]').fill('Green');
    await first.locator('input[aria-label="Answer 2"]').fill('Red');
    await first.locator('input[aria-label="Answer 2 is correct"]').check();
    const second = quiz.locator('fieldset.quiz-question').nth(1);
    await second.locator('input[aria-label="Question"]').fill('Read the safety notice, then confirm.');
    expect(await quiz.locator('fieldset.quiz-question').count()).toBe(2);
    expect(await quiz.locator('.field-problem').count()).toBe(0);
    expect(await first.locator('input[aria-label="Answer 1 is correct"]').isChecked()).toBe(false);
    await page.screenshot({ path: join(screenshotDir, 'editor-settings-quiz.png'), fullPage: true });
  });
});

describe('guided tour', () => {
  it('builds three stops with captions, reorders them and shows their total time', async () => {
    await openSection('Scenes');
    await page.click('button[aria-label="Show the project explorer"]');
    await page.click('button[aria-label="Add generated scene"]');
    await page.waitForFunction(() => document.querySelectorAll('.scene-card').length === 3);

    await openSection('Settings');
    await openTab('Guided tour');
    await page.click('button:has-text("One stop per scene")');
    expect(await status()).toBe('Created a guided tour from your scenes');
    const stops = page.locator('[data-testid="guided-stop"]');
    expect(await stops.count()).toBe(3);
    for (const [i, caption] of ['Start at the lobby', 'Walk the floor', 'End in the new hall'].entries()) {
      await stops.nth(i).locator(`input[aria-label="Caption of stop ${i + 1}"]`).fill(caption);
    }
    // Seconds are typed freely (15 passes through 1) and kept within 3…60 when stored.
    const seconds = stops.nth(0).locator('input[aria-label="Seconds of stop 1"]');
    await seconds.fill('');
    await seconds.pressSequentially('15', { delay: 30 });
    await seconds.press('Enter');
    await expect.poll(() => page.textContent('[data-testid="guided-summary"]')).toBe('3 stops · 31s');
    await seconds.fill('2');
    await seconds.press('Enter');
    await expect.poll(() => seconds.inputValue()).toBe('3');
    await seconds.fill('1');
    await seconds.press('Enter');
    await expect.poll(() => seconds.inputValue()).toBe('3');
    await expect.poll(() => page.textContent('[data-testid="guided-summary"]')).toBe('3 stops · 19s');

    await page.click('button[aria-label="Move stop 3 up"]');
    expect(await status()).toBe('Reordered the guided tour');
    expect(await stops.nth(1).locator('input[aria-label="Caption of stop 2"]').inputValue()).toBe('End in the new hall');
    expect(await page.isDisabled('button[aria-label="Move stop 1 up"]')).toBe(true);
    await page.screenshot({ path: join(screenshotDir, 'editor-guided-tour.png'), fullPage: true });
  });

  it('adds a stop and sets the starting view from the buttons over the panorama', async () => {
    await openSection('Scenes');
    await page.waitForSelector('[data-testid="view-actions"]');
    await page.click('button[aria-label="Add this view to the guided tour"]');
    await openSection('Settings');
    await openTab('Guided tour');
    await expect.poll(() => page.locator('[data-testid="guided-stop"]').count()).toBe(4);

    await openSection('Scenes');
    await page.click('button[aria-label="Set as starting view"]');
    expect(await status()).toMatch(/^Saved the starting view for /);
    await page.screenshot({ path: join(screenshotDir, 'editor-view-actions.png') });
  });
});

describe('floor-plan pins', () => {
  const pins = () => page.locator('[data-testid="plan-pin"]');
  const centre = async (selector: string) => {
    const box = (await page.locator(selector).boundingBox())!;
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  };

  it('uploads a picture, pins three scenes from the quick picks, turns a cone and switches the live map', async () => {
    await openSection('Maps');
    await page.click('button[role="radio"]:has-text("Custom image")');
    const chooser = page.waitForEvent('filechooser');
    await page.click('button:has-text("Upload a map")');
    await (await chooser).setFiles(FLOOR_PLAN_PICTURE);
    await page.waitForSelector('[data-testid="plan-picture"]');
    await page.waitForFunction(() => (document.querySelector('[data-testid="plan-picture"]') as HTMLImageElement).naturalWidth > 0);

    const picture = (await page.locator('[data-testid="plan-picture"]').boundingBox())!;
    const spots = [
      [0.2, 0.3],
      [0.5, 0.6],
      [0.8, 0.4],
    ];
    for (const [i, [fx, fy]] of spots.entries()) {
      const pick = page.locator('.quick-picks button').first();
      const name = (await pick.textContent())!.trim();
      await pick.click();
      await page.mouse.click(picture.x + fx * picture.width, picture.y + fy * picture.height);
      expect(await status()).toBe(`Added ${name} to floorplan`);
      expect(await pins().count()).toBe(i + 1);
    }
    expect(await page.locator('.quick-picks').count()).toBe(0);
    // With every scene placed, a click on the bare map lets go of the selected pin and adds none.
    expect(await page.locator('[data-testid="pin-properties"]').count()).toBe(1);
    const placed = (await page.locator('[data-testid="plan-picture"]').boundingBox())!;
    await page.mouse.click(placed.x + 0.9 * placed.width, placed.y + 0.9 * placed.height);
    expect(await pins().count()).toBe(spots.length);
    expect(await page.locator('[data-testid="pin-properties"]').count()).toBe(0);

    // A press that wanders 3 px only selects; 20 px moves the pin.
    const before = await centre('[data-testid="plan-pin"] >> nth=0');
    await page.mouse.move(before.x, before.y);
    await page.mouse.down();
    await page.mouse.move(before.x + 3, before.y);
    await page.mouse.up();
    expect(await page.locator('[data-testid="pin-properties"]').count()).toBe(1);
    expect(await centre('[data-testid="plan-pin"] >> nth=0')).toEqual(before);
    await page.mouse.move(before.x, before.y);
    await page.mouse.down();
    for (let step = 1; step <= 5; step += 1) await page.mouse.move(before.x + step * 8, before.y);
    await page.mouse.up();
    expect(await status()).toBe('Moved floorplan pin');
    const moved = await centre('[data-testid="plan-pin"] >> nth=0');
    expect(moved.x - before.x).toBeGreaterThan(30);

    // Turn the selected pin's cone to point right of the pin.
    await page.locator('[data-testid="plan-pin"]').nth(0).click();
    const handle = await centre('.cone-handle');
    await page.mouse.move(handle.x, handle.y);
    await page.mouse.down();
    for (let step = 1; step <= 6; step += 1) await page.mouse.move(handle.x + step * 15, handle.y + step * 6);
    await page.mouse.move(moved.x + 80, moved.y);
    await page.mouse.up();
    expect(await status()).toBe('Updated floorplan pin');
    const bearing = Number(await page.getAttribute('[data-testid="plan-cone"]', 'data-bearing'));
    expect(Math.abs(bearing - 90)).toBeLessThanOrEqual(2);
    const heading = Number(await page.inputValue('input[aria-label="View direction"]'));
    expect(heading).toBeGreaterThanOrEqual(0);
    expect(heading).toBeLessThan(360);
    await page.screenshot({ path: join(screenshotDir, 'editor-floorplan-pins.png') });

    const liveMap = page.locator('label.live-map input');
    expect(await liveMap.isChecked()).toBe(true);
    await liveMap.uncheck();
    expect(await status()).toBe('Updated visitor experience');
    await liveMap.check();
    expect(await liveMap.isChecked()).toBe(true);
  });

  it('asks before deleting a pin, and Cancel keeps it', async () => {
    await page.click('[data-testid="pin-properties"] button:has-text("Delete pin")');
    await page.waitForSelector('.modal');
    expect(await page.textContent('.modal-message')).toMatch(/^Delete floorplan pin ".+"\?$/);
    await page.click('.modal button:has-text("Cancel")');
    expect(await pins().count()).toBe(3);
    await page.click('[data-testid="pin-properties"] button:has-text("Delete pin")');
    await page.click('.modal button.btn-danger');
    expect(await pins().count()).toBe(2);
    expect(await status()).toMatch(/^Deleted floorplan pin /);
  });

  it('draws the generated map with its counts and a curve per link', async () => {
    await page.click('button[role="radio"]:has-text("Generated map")');
    await page.waitForSelector('.map-edges > path', { state: 'attached' });
    expect(await page.textContent('[data-testid="map-counts"]')).toBe('1 Area3 Scenes2 Connections1 Unlinked');
    expect(await page.locator('.map-edges > path').count()).toBeGreaterThan(0);
    await page.screenshot({ path: join(screenshotDir, 'editor-generated-map.png') });
  });
});

describe('overview map', () => {
  it('opens in the explorer, remembers that, and moves a hotspot dragged on it', async () => {
    await openSection('Scenes');
    await page.click('.scene-card:has-text("Welcome Lobby")');
    await page.click('button.overview-toggle');
    await page.waitForSelector('[data-testid="overview-map"] .overview-dot');
    expect(await page.evaluate(() => localStorage.getItem('vrt-editor-overview-expanded'))).toBe('true');
    const dot = page.locator('.overview-dot[aria-label="Hotspot About this Tour"]');
    const before = (await dot.boundingBox())!;
    const x = before.x + before.width / 2;
    const y = before.y + before.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    for (let step = 1; step <= 5; step += 1) await page.mouse.move(x + step * 8, y);
    await page.mouse.up();
    expect(await status()).toBe('Updated hotspot');
    const after = (await dot.boundingBox())!;
    expect(after.x - before.x).toBeGreaterThan(30);
    await page.screenshot({ path: join(screenshotDir, 'editor-overview-map.png') });
  });
});
