// The author's road through maps, guided tour, quiz and look in headless Chromium, then the export:
// the package written through the browser's folder picker (answered with the origin's private file
// system), read back and checked, and its player opened.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { openEditorInBrowser, screenshotDir, type EditorInBrowser } from './editorSupport.ts';
import { playwrightDriver, type EditorDriver } from './editorDriver.ts';
import { addThirdScene, buildAGuidedTour, expectStatus, pinThreeScenesOnAFloorPlan, setTheLook, writeARoomQuiz } from './tourSettingsRoad.ts';
import { checkExportedTour } from './exportedTour.ts';

const shots = (name: string) => join(screenshotDir, `road-chromium-${name}.png`);

let editor: EditorInBrowser;
let d: EditorDriver;

beforeAll(async () => {
  editor = await openEditorInBrowser({
    prepare: (context) =>
      context.addInitScript(() => {
        (window as unknown as Record<string, unknown>).showDirectoryPicker = async () => navigator.storage.getDirectory();
      }),
  });
  d = playwrightDriver(editor.page);
});

afterAll(async () => {
  await editor?.close();
});

describe('the tour-wide road in Chromium', () => {
  it('pins three scenes on a floor plan, builds a guided tour, writes a quiz and sets the look', async () => {
    await addThirdScene(d);
    await pinThreeScenesOnAFloorPlan(d, shots);
    await buildAGuidedTour(d);
    await writeARoomQuiz(d, shots);
    await setTheLook(d, shots);
  }, 60_000);

  it('exports a package that carries every authored record, and its player shows the accent colour', async () => {
    const authored = await d.evaluate<Record<string, unknown>>(`return window.__orivexEditor.getState().document;`);
    await d.click('nav button.nav-item[title="Export"]');
    await d.click({ css: 'button', text: 'Build export' });
    await expectStatus(d, /^Saved package /);

    const files = await editor.page.evaluate(async () => {
      const out: Array<{ path: string; base64: string }> = [];
      type Dir = FileSystemDirectoryHandle & { entries(): AsyncIterable<[string, FileSystemHandle]> };
      async function walk(dir: Dir, prefix: string) {
        for await (const [name, handle] of dir.entries()) {
          if (handle.kind === 'directory') await walk(handle as Dir, `${prefix}${name}/`);
          else {
            const bytes = new Uint8Array(await (await (handle as FileSystemFileHandle).getFile()).arrayBuffer());
            let binary = '';
            for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
            out.push({ path: `${prefix}${name}`, base64: btoa(binary) });
          }
        }
      }
      await walk((await navigator.storage.getDirectory()) as Dir, '');
      return out;
    });
    const dir = mkdtempSync(join(tmpdir(), 'orivex-road-export-'));
    try {
      for (const file of files) {
        mkdirSync(dirname(join(dir, file.path)), { recursive: true });
        writeFileSync(join(dir, file.path), Buffer.from(file.base64, 'base64'));
      }
      expect(files.map((f) => f.path)).toContain('index.html');
      await checkExportedTour(dir, authored, shots('player'));
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }, 60_000);
});
