// The tour-wide road in the real studio window (Xvfb + WebKitWebDriver driving orivex-studio) from a
// fresh home: the same steps as in Chromium, then Save writes the records to the project file, and the
// export, into a folder typed into the studio's own folder chooser, carries them (the player page
// itself is opened by the Chromium run); after a restart the project opens again with its floor plan.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { screenshotDir } from './editorSupport.ts';
import { answerFolderChooser, openStudioWindow, studioWindowAvailable, type EditorDriver, type StudioWindow } from './editorDriver.ts';
import { authoredFields, authorTheTourWideSettings, expectStatus } from './tourSettingsRoad.ts';
import { checkExportedPackage } from './exportedTour.ts';

const shots = (name: string) => join(screenshotDir, `road-desktop-${name}.png`);

let studio: StudioWindow;
let d: EditorDriver;

describe.skipIf(!studioWindowAvailable())('the tour-wide road in the studio window', () => {
  beforeAll(async () => {
    studio = await openStudioWindow();
    d = studio.driver;
  });

  afterAll(async () => {
    await studio?.close();
  });

  it('pins three scenes on a floor plan, builds a guided tour, writes a quiz and sets the look', async () => {
    await authorTheTourWideSettings(d, shots);
  });

  it('saves the records to the project file and exports a package that carries them', async () => {
    const authored = await d.evaluate<Record<string, any>>(`return window.__orivexEditor.getState().document;`);
    await d.click('button.tool[title^="Save ("]');
    await expectStatus(d, /^Saved to .*project\.json$/);
    const projectPath = await d.evaluate<string>(`return window.__orivexEditor.getState().projectPath;`);
    expect(projectPath.startsWith(join(studio.home, 'Documents'))).toBe(true);
    expect(authoredFields(JSON.parse(readFileSync(projectPath, 'utf8')))).toEqual(authoredFields(authored));

    await d.click('nav button.nav-item[title="Export"]');
    await d.click({ css: 'button', text: 'Build export' });
    await answerFolderChooser(studio.display, 'Choose the export folder', 'export');
    await expectStatus(d, /^Saved package /, 60_000);
    const dir = join(studio.home, 'export');
    expect(readdirSync(dir)).toContain('index.html');
    checkExportedPackage(dir, authored);
  });

  it('opens the saved project again after a restart, with the floor-plan picture read from the project folder', async () => {
    const saved = await d.evaluate<Record<string, any>>(`return window.__orivexEditor.getState().document;`);
    await studio.restart();
    d = studio.driver;
    await expectStatus(d, `Resumed ${saved.name}`);
    expect(authoredFields(await d.evaluate<Record<string, any>>(`return window.__orivexEditor.getState().document;`))).toEqual(authoredFields(saved));
    await d.click('nav button.nav-item[title="Maps"]');
    await d.waitFor(`document.querySelector('[data-testid="plan-picture"]')?.naturalWidth > 0`);
    expect(await d.evaluate<number>(`return document.querySelectorAll('[data-testid="plan-pin"]').length;`)).toBe(3);
    // The window paints a large picture only once it is decoded: wait for that before the screenshot.
    await d.evaluate(`await document.querySelector('[data-testid="plan-picture"]').decode();`);
    await d.screenshot(shots('floorplan-reopened'));
  });
});
