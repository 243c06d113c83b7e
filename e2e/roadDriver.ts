// What the author's road needs beyond the editor's input, in both modes: the saved project file, the
// exported package on disk, a restart on the same profile or home. The input itself (real clicks,
// pointer drags, file choosers, screenshots) is the editor driver's, in Chromium and in the studio window.

import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Download } from 'playwright-core';
import { answerFolderChooser, openStudioWindow, playwrightDriver, type EditorDriver } from './editorDriver.ts';
import { answerPickersWithOriginFiles, copyOriginFiles, openEditorInBrowser, screenshotDir } from './editorSupport.ts';

export interface PickedFile {
  name: string;
  bytes: Buffer;
}

export interface RoadDriver {
  /** The editor in the page open now (a restart opens another). */
  readonly editor: EditorDriver;
  /** Runs a self-contained function in the page with one JSON argument and answers what it returns. */
  run<T, A = null>(fn: (arg: A) => T | Promise<T>, arg?: A): Promise<T>;
  /** Answers the file chooser that `open` makes the page show with these files, written to disk first. */
  chooseFiles(open: () => Promise<void>, files: readonly PickedFile[]): Promise<void>;
  /** Runs `save` and answers the text of the project file it wrote. */
  savedProject(save: () => Promise<void>): Promise<string>;
  /** Answers the folder chooser that `build` opens; answers a folder on disk that holds the package. */
  exportedPackage(build: () => Promise<void>): Promise<string>;
  /** Ends the editor and opens it again on the same profile or home; the editor is ready afterwards. */
  restart(): Promise<void>;
  close(): Promise<void>;
}

const EDITOR_READY = `document.documentElement.dataset.editorReady === 'true'`;

/** The parts both modes share: page functions, picked files from a scratch folder removed on close. */
function roadBase(editor: () => EditorDriver, closeMode: () => Promise<void>) {
  const scratch = mkdtempSync(join(tmpdir(), 'orivex-road-'));
  mkdirSync(screenshotDir, { recursive: true });
  return {
    scratch,
    get editor() {
      return editor();
    },
    run: <T, A = null>(fn: (arg: A) => T | Promise<T>, arg?: A) => editor().evaluate<T>(`return (${fn.toString()})(args[0]);`, arg ?? null),
    async chooseFiles(open: () => Promise<void>, files: readonly PickedFile[]) {
      const folder = mkdtempSync(join(scratch, 'picked-'));
      const paths = files.map((file) => join(folder, file.name));
      files.forEach((file, i) => writeFileSync(paths[i]!, file.bytes));
      await editor().chooseFiles(open, paths);
    },
    async close() {
      await closeMode();
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}

export async function openBrowserRoad(): Promise<RoadDriver> {
  const { page, close } = await openEditorInBrowser({ context: { acceptDownloads: true }, prepare: (context) => context.addInitScript(answerPickersWithOriginFiles) });
  const editor = playwrightDriver(page);
  const base = roadBase(() => editor, close);
  return Object.assign(base, {
    async savedProject(save: () => Promise<void>) {
      const download: Promise<Download> = page.waitForEvent('download');
      await save();
      return readFileSync((await (await download).path())!, 'utf8');
    },
    async exportedPackage(build: () => Promise<void>) {
      await build();
      const dir = join(base.scratch, 'export');
      await copyOriginFiles(page, dir);
      return dir;
    },
    async restart() {
      await page.reload();
      await page.waitForFunction(EDITOR_READY, undefined, { timeout: 30_000 });
    },
  });
}

const EXPORT_FOLDER = 'tour-export';

/** The studio window from a fresh home; its folder chooser opens in that home, where a typed name is taken. */
export async function openDesktopRoad(): Promise<RoadDriver> {
  const studio = await openStudioWindow();
  const base = roadBase(() => studio.driver, () => studio.close());
  return Object.assign(base, {
    async savedProject(save: () => Promise<void>) {
      await save();
      return readFileSync(await studio.driver.evaluate<string>(`return window.__orivexEditor.getState().projectPath;`), 'utf8');
    },
    async exportedPackage(build: () => Promise<void>) {
      await Promise.all([build(), answerFolderChooser(studio.display, 'Choose the export folder', EXPORT_FOLDER)]);
      return join(studio.home, EXPORT_FOLDER);
    },
    restart: () => studio.restart(),
  });
}
