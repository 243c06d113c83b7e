// The visitor services beside the view in a real browser: the contact rail, background music, the
// previous/next buttons with the explore progress, and training with a quiz. The fixture tour is
// served by `orivex-studio serve` and driven by headless Chromium; timed steps run on the page clock.

import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { TourDocument } from '../document/index.ts';
import { createStandaloneTourPlayer } from '../player/generator/index.ts';
import { fixtureTour, launchChromium, removeFolder, serveFolder, silentWav, writeFixturePackage, type Browser, type RunningServer } from './playerPackage.ts';
import { saveScreenshot, SCREENSHOT_DIR } from './playerScreens.ts';
import { openTourOnPausedClock, runUntil } from './chromium.ts';

const VIEWPORT = { width: 960, height: 540 };

let packageDir = '';
let server: RunningServer;
let browser: Browser;

beforeAll(async () => {
  packageDir = writeFixturePackage({ width: 1024, thumbnails: false }).dir;
  writeFileSync(join(packageDir, 'assets', 'music.wav'), silentWav());
  server = await serveFolder(packageDir);
  browser = await launchChromium(VIEWPORT, ['--autoplay-policy=no-user-gesture-required']);
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
  if (packageDir) removeFolder(packageDir);
});

function writeVariant(name: string, tour: TourDocument): string {
  writeFileSync(join(packageDir, `${name}.html`), createStandaloneTourPlayer(tour));
  return `${name}.html`;
}

const hidden = (page: Page, selector: string) => page.locator(selector).evaluate((element) => (element as HTMLElement).hidden);
const text = (page: Page, selector: string) => page.locator(selector).evaluate((element) => element.textContent ?? '');

const openPage = (file: string): Promise<Page> => openTourOnPausedClock(browser.context, server.url + file);

describe('the contact rail', () => {
  it('links each kind by its rule, opens web addresses in a new tab, and Home says when the visitor is at the start', async () => {
    const tour = fixtureTour();
    tour.viewer = {
      ...tour.viewer,
      contact: {
        ...tour.viewer.contact,
        enabled: true,
        side: 'right',
        phone: '+49 30-123 45',
        whatsapp: '12',
        email: 'desk@example.com',
        location: 'Harbour Street 1, Hamburg',
        website: 'example.com',
      },
    };
    const page = await openPage(writeVariant('contact', tour));
    await runUntil(page, async () => !(await hidden(page, 'nav.contact-rail')), 'the rail');
    const items = await page.locator('nav.contact-rail .contact-rail-item').evaluateAll((nodes) =>
      nodes.map((node) => [node.getAttribute('aria-label'), node.getAttribute('href'), node.getAttribute('target'), node.getAttribute('rel')]),
    );
    expect(items).toEqual([
      ['Home', null, null, null],
      ['Call', 'tel:+493012345', null, null],
      ['Email', 'mailto:desk@example.com', null, null],
      ['Location', 'https://www.google.com/maps/search/?api=1&query=Harbour%20Street%201%2C%20Hamburg', '_blank', 'noopener noreferrer'],
      ['Website', 'https://example.com/', '_blank', 'noopener noreferrer'],
    ]);
    await page.clock.runFor(600);
    await saveScreenshot(page, 'contact-rail');
    await page.locator('.contact-rail-item.home').click();
    await runUntil(page, async () => (await text(page, '#tourToast')) === 'You are at the start', 'the toast');
    await page.close();
  });
});

describe('background music', () => {
  it('starts with the first press, and a mute is remembered over a reload', async () => {
    const tour = fixtureTour();
    tour.assets.push({ id: 'asset-music', name: 'music.wav', kind: 'audio', relativePath: 'assets/music.wav', mimeType: 'audio/wav' });
    tour.viewer = { ...tour.viewer, backgroundAudioAssetId: 'asset-music' };
    const file = writeVariant('music', tour);
    const page = await openPage(file);
    const paused = () => page.evaluate(() => (document.getElementById('backgroundAudio') as HTMLAudioElement).paused);
    expect(await page.locator('#audioToggle').getAttribute('aria-label')).toBe('Play music');
    expect(await paused()).toBe(true);
    await page.mouse.click(480, 300);
    await runUntil(page, async () => !(await paused()), 'the music');
    expect(await page.locator('#audioToggle').getAttribute('aria-label')).toBe('Mute music');
    await page.locator('#audioToggle').click();
    expect(await paused()).toBe(true);
    await page.reload();
    await runUntil(page, async () => hidden(page, '#loading'), 'the reloaded scene');
    await page.mouse.click(480, 300);
    await page.clock.runFor(500);
    expect(await paused()).toBe(true);
    expect(await page.locator('#audioToggle').getAttribute('aria-label')).toBe('Play music');
    await page.close();
  });
});

describe('previous/next and explore progress', () => {
  it('walks the tour area by area and says once that it was all explored', async () => {
    const tour = fixtureTour();
    tour.viewer = { ...tour.viewer, sceneNavButtons: true, exploreProgress: true, exploreDoneUrl: 'mailto:desk@example.com', exploreDoneLabel: 'Write to us' };
    const file = writeVariant('explore', tour);
    const page = await openPage(file);
    await runUntil(page, async () => !(await hidden(page, '#exploreProgress')), 'the explore box');
    expect(await page.locator('.scene-nav-button.prev').getAttribute('aria-label')).toBe('Previous scene: Garden');
    expect(await text(page, '.explore-progress-value')).toBe('25% covered');
    // Lobby → Hall → back to Lobby → Garden → Broken: the broken scene's picture fails, and its visit
    // still counts, so the walk ends at 100 % (its error cover keeps the buttons out of reach after).
    const steps: Array<['next' | 'prev', string, string]> = [
      ['next', 'Hall', '50%'],
      ['prev', 'Lobby', '50%'],
      ['prev', 'Garden', '75%'],
      ['prev', 'Broken', '100%'],
    ];
    for (const [direction, name, covered] of steps) {
      const label = `${direction === 'next' ? 'Next' : 'Previous'} scene: ${name}`;
      expect(await page.locator(`.scene-nav-button.${direction}`).getAttribute('aria-label')).toBe(label);
      await page.locator(`.scene-nav-button.${direction}`).click();
      await runUntil(page, async () => (await text(page, '.explore-progress-value')) === `${covered} covered`, `${covered}`);
    }
    expect(await page.locator('#exploreProgress').getAttribute('title')).toBe('4 of 4 scenes seen');
    expect(await hidden(page, '#exploreDone')).toBe(false);
    expect(await page.locator('.explore-done-link').getAttribute('href')).toBe('mailto:desk@example.com');
    await saveScreenshot(page, 'explore-done');
    // Back at the start (the address now names the broken scene), the tour walked again.
    await page.goto(server.url + file);
    await runUntil(page, async () => hidden(page, '#loading'), 'the reloaded scene');
    await page.locator('.scene-nav-button.prev').click();
    await runUntil(page, async () => (await text(page, '#sceneName')) === 'Garden', 'the garden');
    expect(await hidden(page, '#exploreDone')).toBe(true);
    await page.close();
  });
});

describe('training', () => {
  it('offers the quiz, takes a wrong then a right answer, leaves out a question nobody can answer, and sums up', async () => {
    const tour = fixtureTour();
    tour.training = { enabled: true, tourButtonLabel: '', trainingButtonLabel: '' };
    tour.scenes[0]!.quiz = {
      enabled: true,
      questions: [
        {
          type: 'multiple-choice',
          prompt: 'Where is the reception?',
          points: 2,
          feedbackIncorrect: 'Look again.',
          options: [
            { text: 'Upstairs', isCorrect: false },
            { text: 'In the lobby', isCorrect: true },
          ],
        },
        { type: 'find-correct', prompt: 'Find the deleted one', points: 5, correctHotspotIds: ['gone'] },
      ],
    };
    tour.scenes[1]!.quiz = { enabled: true, questions: [{ type: 'read-confirm', prompt: 'Look around', points: 1 }] };
    const page = await openPage(writeVariant('training', tour));
    expect(await text(page, '#modeChoiceScreen h1')).toBe('How would you like to visit?');
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('modeChoiceTour');
    expect(await text(page, '#modeChoiceTraining')).toBe('Start Training');
    await page.locator('#modeChoiceTraining').click();
    await page.clock.runFor(500);
    expect(await text(page, '#quizPromptText')).toBe('Ready for the Lobby quiz?');
    expect(await text(page, '#trainingStatusPill')).toBe('Room 1 of 4 · Learning');
    await page.locator('#quizPromptStart').click();
    expect(await text(page, '#trainingStatusPill')).toBe('Room 1 of 4 · Quiz');
    await page.locator('.quiz-panel-option', { hasText: 'Upstairs' }).click();
    expect(await text(page, '.quiz-panel-feedback.incorrect')).toBe('Look again.');
    await saveScreenshot(page, 'training-quiz-wrong');
    await page.locator('.quiz-panel-option', { hasText: 'In the lobby' }).click();
    expect(await text(page, '.quiz-panel-feedback.correct')).toBe('Correct!');
    await page.clock.runFor(1100);
    // The find-the-hotspot question has no hotspot to find: the quiz ends after the first question.
    expect(await hidden(page, '#quizPanel')).toBe(true);
    expect(await text(page, '#trainingStatusPill')).toBe('Room 1 of 4 · Complete');
    await page.locator('#trainingStatusPill').click();
    await page.clock.runFor(500);
    const rows = await page.locator('.training-results-row').evaluateAll((nodes) => nodes.map((node) => node.textContent));
    expect(rows).toEqual(['Lobby2/2 ✓', 'HallNot started']);
    expect(await text(page, '#trainingResultsOverall')).toBe('Overall score: 2/2 (100%)');
    await saveScreenshot(page, 'training-results');
    await page.close();
  });
});

/** Width and height from a JPEG's frame header. */
function jpegSize(bytes: Buffer): { width: number; height: number } {
  for (let i = 2; i < bytes.length - 8; ) {
    const marker = bytes[i + 1]!;
    if (marker >= 0xc0 && marker <= 0xc2) return { height: bytes.readUInt16BE(i + 5), width: bytes.readUInt16BE(i + 7) };
    i += 2 + bytes.readUInt16BE(i + 2);
  }
  throw new Error('no frame header');
}

describe('the snapshot', () => {
  it('downloads the view with its caption strip, named after the tour and the scene', async () => {
    const page = await openPage(writeVariant('snapshot', fixtureTour()));
    const canvas = await page.evaluate(() => {
      const viewer = document.getElementById('viewer') as HTMLCanvasElement;
      return { width: viewer.width, height: viewer.height };
    });
    const download = page.waitForEvent('download');
    await page.locator('#snapshotButton').click();
    const saved = await download;
    expect(saved.suggestedFilename()).toBe('Fixture Tour & Friends - Lobby.jpg');
    await saved.saveAs(join(SCREENSHOT_DIR, 'snapshot-download.jpg'));
    const size = jpegSize(readFileSync(join(SCREENSHOT_DIR, 'snapshot-download.jpg')));
    expect(size).toEqual({ width: canvas.width, height: canvas.height + Math.max(44, Math.round(0.07 * canvas.height)) });
    await runUntil(page, async () => (await text(page, '#tourToast')) === 'Snapshot saved', 'the toast');
    await page.close();
  });
});

describe('the assistant entry', () => {
  it('shows only with the plug-in, and its one entry starts a conversation', async () => {
    const file = writeVariant('assistant', fixtureTour());
    const without = await openPage(file);
    expect(await hidden(without, '#aiAssistant')).toBe(true);
    await without.close();

    const page = await browser.context.newPage();
    await page.addInitScript(() => {
      (window as unknown as { AiBot: unknown }).AiBot = { start: () => ((window as unknown as { started: boolean }).started = true) };
    });
    await page.goto(server.url + file);
    await page.waitForFunction(() => document.getElementById('aiAssistant')?.hidden === false);
    await page.locator('#aiAssistantToggle').click();
    await page.locator('.ai-assistant-talk', { hasText: 'Talk to AI Assistant' }).click();
    expect(await hidden(page, '#aiAssistantMenu')).toBe(true);
    expect(await page.evaluate(() => (window as unknown as { started?: boolean }).started)).toBe(true);
    await page.close();
  });
});
