// What an author meets in the first hour, in Chromium (browser mode): name fields that hold the typing,
// full-screen views above everything, dialogs that keep and give back the focus, toasts that stay few,
// and the view turning to the hotspot being worked on.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openEditorInBrowser, type EditorInBrowser } from './editorSupport.ts';

let editor: EditorInBrowser;
let page: Page;

const view = '[data-testid="panorama-view"]';
const properties = '[data-testid="hotspot-properties"]';
const hotspotList = '[aria-label="Hotspots of this scene"]';

beforeAll(async () => {
  editor = await openEditorInBrowser();
  page = editor.page;
  await page.click('button[aria-label="Show the project explorer"]');
  await page.click('button[aria-label="Show properties"]');
  await page.waitForSelector(`${view}[data-ready="true"]`, { timeout: 30_000 });
});

afterAll(async () => {
  await editor?.close();
});

describe('name fields', () => {
  const nameFields: Array<[string, () => ReturnType<Page['locator']>, string]> = [
    ['hotspot label', () => page.locator(properties).getByLabel('Label', { exact: true }), 'Untitled Hotspot'],
    ['scene name', () => page.locator('.prop-group', { has: page.locator('h3', { hasText: /^Scene$/ }) }).getByLabel('Name', { exact: true }), 'Untitled Scene'],
    ['project name', () => page.locator('.prop-group', { has: page.locator('h3', { hasText: /^Project$/ }) }).getByLabel('Name', { exact: true }), 'Untitled VR Tour'],
  ];

  it.each(nameFields)('the %s holds what the author types after clearing it, and takes the default name only on leaving it empty', async (_name, locate, fallback) => {
    if (!(await page.locator(properties).count())) await page.locator(`${hotspotList} button`).first().click();
    const field = locate();
    await field.click();
    await field.press('ControlOrMeta+a');
    await field.press('Backspace');
    expect(await field.inputValue()).toBe('');
    await field.pressSequentially('Lobby');
    expect(await field.inputValue()).toBe('Lobby');

    await field.press('ControlOrMeta+a');
    await field.press('Backspace');
    await field.press('Tab');
    expect(await locate().inputValue()).toBe(fallback);
  });
});
