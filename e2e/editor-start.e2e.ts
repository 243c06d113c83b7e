// Editor start in a plain browser: a resumed project is the first project the author sees (the built-in
// sample never flashes before it), and the start does not fetch the 3D library or the player generator
// while nothing needs them.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { editorDist, everythingShown, launchChromium, recordEverythingShown, serveFolder } from './editorSupport.ts';

const SAMPLE_NAME = 'Orivex Studio Showcase';
const SAMPLE_PATH = 'sample-project.json';

let server: { url: string; close: () => Promise<void> };
let browser: Browser;

/** A page whose browser storage holds a kept project without scenes, kept by the editor itself. */
async function pageWithKeptProject(context: BrowserContext): Promise<Page> {
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector('html[data-editor-ready="true"]');
  await page.evaluate(async () => {
    type Session = {
      getState(): { document: Record<string, unknown> };
      files: { persistence: { rewriteProject(path: string, document: unknown): Promise<void> } };
    };
    const session = (window as unknown as { __orivexEditor: Session }).__orivexEditor;
    const document = { ...session.getState().document, id: 'harbour-walk', name: 'Harbour Walk', scenes: [], assets: [], floorplans: [] };
    await session.files.persistence.rewriteProject('harbour-walk.json', document);
  });
  return page;
}

beforeAll(async () => {
  if (!existsSync(join(editorDist, 'index.html'))) throw new Error('editor/dist is missing: run npm run build first');
  server = await serveFolder(editorDist);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe('editor start', () => {
  it('shows the resumed project and never the sample before it', async () => {
    const context = await browser.newContext();
    try {
      const page = await pageWithKeptProject(context);
      await context.addInitScript(recordEverythingShown);
      const requested: string[] = [];
      page.on('request', (request) => requested.push(request.url()));
      await page.goto(server.url);
      await page.waitForSelector('html[data-editor-ready="true"]');
      await expect.poll(() => page.textContent('[data-testid="document-title"]')).toContain('Harbour Walk');
      const seen = await everythingShown(page);
      expect(seen.length).toBeGreaterThan(0);
      expect(seen.filter((text) => text.includes(SAMPLE_NAME) || text.includes(SAMPLE_PATH))).toEqual([]);
      // A project without scenes needs no panorama view and no export yet.
      expect(requested.filter((url) => /\/(three|panorama-view|player-generator)-/.test(url))).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('shows the sample when nothing is kept', async () => {
    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForSelector('html[data-editor-ready="true"]');
      expect(await page.textContent('[data-testid="document-title"]')).toContain(SAMPLE_NAME);
    } finally {
      await context.close();
    }
  });
});
