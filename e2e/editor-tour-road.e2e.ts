// The author's road through maps, guided tour, quiz and look in headless Chromium, then the export:
// the package written through the browser's folder picker (answered with the origin's private file
// system), read back and checked, and its player opened.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { answerPickersWithOriginFiles, copyOriginFiles, openEditorInBrowser, screenshotDir, type EditorInBrowser } from './editorSupport.ts';
import { playwrightDriver, type EditorDriver } from './editorDriver.ts';
import { authorTheTourWideSettings, expectStatus } from './tourSettingsRoad.ts';
import { checkExportedPackage, checkPlayerShowsTheLook } from './exportedTour.ts';

const shots = (name: string) => join(screenshotDir, `road-chromium-${name}.png`);

let editor: EditorInBrowser;
let d: EditorDriver;

beforeAll(async () => {
  editor = await openEditorInBrowser({
    prepare: (context) => context.addInitScript(answerPickersWithOriginFiles),
  });
  d = playwrightDriver(editor.page);
});

afterAll(async () => {
  await editor?.close();
});

describe('the tour-wide road in Chromium', () => {
  it('pins three scenes on a floor plan, builds a guided tour, writes a quiz and sets the look', async () => {
    await authorTheTourWideSettings(d, shots);
  });

  it('exports a package that carries every authored record; its player shows the title and the accent colour', async () => {
    const authored = await d.evaluate<Record<string, unknown>>(`return window.__orivexEditor.getState().document;`);
    await d.click('nav button.nav-item[title="Export"]');
    await d.click({ css: 'button', text: 'Build export' });
    await expectStatus(d, /^Saved package /);

    const dir = mkdtempSync(join(tmpdir(), 'orivex-road-export-'));
    try {
      expect(await copyOriginFiles(editor.page, dir)).toContain('index.html');
      const exported = checkExportedPackage(dir, authored);
      await checkPlayerShowsTheLook(editor.page.context(), dir, exported.name, shots('player'));
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
