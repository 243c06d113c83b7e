// The tour-wide road in the real studio window (Xvfb + WebKitWebDriver driving orivex-studio) from a
// fresh home: the same steps as in Chromium, then Save writes the records to the project file, and the
// export, into a folder typed into the studio's own folder chooser, carries them (the player page
// itself is opened by the Chromium run); after a restart the project opens again with its floor plan.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { repoRoot, screenshotDir } from './editorSupport.ts';
import { openStudioWindow, studioWindowAvailable, type EditorDriver, type StudioWindow } from './editorDriver.ts';
import {
  addThirdScene,
  authoredFields,
  buildAGuidedTour,
  expectStatus,
  pinThreeScenesOnAFloorPlan,
  setTheLook,
  writeARoomQuiz,
} from './tourSettingsRoad.ts';
import { checkExportedPackage } from './exportedTour.ts';

const shots = (name: string) => join(screenshotDir, `road-desktop-${name}.png`);

let studio: StudioWindow;
let d: EditorDriver;

/** Answers the studio's folder chooser titled `title` by typing a folder name, as the author would. */
async function answerFolderChooser(title: string, folderName: string): Promise<void> {
  const env = { ...process.env, DISPLAY: studio.display };
  let dialog: string | undefined;
  const end = Date.now() + 20_000;
  while (!dialog) {
    const tree = execFileSync('xwininfo', ['-root', '-tree'], { env, encoding: 'utf8' });
    dialog = new RegExp(`^\\s*(0x[0-9a-f]+) "${title}"`, 'm').exec(tree)?.[1];
    if (!dialog && Date.now() > end) throw new Error(`no window "${title}"`);
    await new Promise((r) => setTimeout(r, 200));
  }
  execFileSync('python3', [join(repoRoot, 'e2e', 'x11_type.py'), dialog, folderName], { env });
}

describe.skipIf(!studioWindowAvailable())('the tour-wide road in the studio window', () => {
  beforeAll(async () => {
    studio = await openStudioWindow();
    d = studio.driver;
  });

  afterAll(async () => {
    await studio?.close();
  });

  it('pins three scenes on a floor plan, builds a guided tour, writes a quiz and sets the look', async () => {
    await addThirdScene(d);
    await pinThreeScenesOnAFloorPlan(d, shots);
    await buildAGuidedTour(d);
    await writeARoomQuiz(d, shots);
    await setTheLook(d, shots);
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
    await answerFolderChooser('Choose the export folder', 'export');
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
    await d.screenshot(shots('floorplan-reopened'));
  });
});
