// The two ways the author's road drives the editor: Playwright in Chromium (browser mode) and WebDriver
// in the real studio window (desktop mode). Each offers the same few actions; the pointer input is real
// input to the page in both.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Download, Page } from 'playwright-core';
import { scratchHomeEnv, startWebDriver, startXvfb, WebDriverSession, type Started } from './editorDesktop.ts';
import { openEditorInBrowser, readOriginFiles, repoRoot, screenshotDir } from './editorSupport.ts';
import { orivexBinary } from './playerPackage.ts';

export interface Point {
  x: number;
  y: number;
}

export interface PickedFile {
  name: string;
  type: string;
  bytes: Buffer;
}

export interface RoadDriver {
  readonly mode: 'browser' | 'desktop';
  /** Runs a self-contained function in the page with one JSON argument and answers what it returns. */
  run<T, A = null>(fn: (arg: A) => T | Promise<T>, arg?: A): Promise<T>;
  /** Presses the main button at the first point, moves through the others and releases at the last. */
  drag(path: readonly Point[]): Promise<void>;
  click(at: Point): Promise<void>;
  /** Answers the file chooser that `open` makes the page show with these files. */
  chooseFiles(open: () => Promise<void>, files: readonly PickedFile[]): Promise<void>;
  /** Runs `save` and answers the text of the project file it wrote. */
  savedProject(save: () => Promise<void>): Promise<string>;
  /** Answers the folder chooser that `build` opens; answers a folder on disk that holds the package. */
  exportedPackage(build: () => Promise<void>): Promise<string>;
  /** Ends the editor and opens it again on the same profile or home; the editor is ready afterwards. */
  restart(): Promise<void>;
  screenshot(name: string): Promise<void>;
  close(): Promise<void>;
}

const EDITOR_READY = `document.documentElement.dataset.editorReady === 'true'`;

// ---------------------------------------------------------------------------------------------------
// Browser mode

/** Saving offers a download and the export folder is the origin's private file system, read back here. */
function browserFileServices() {
  (window as unknown as Record<string, unknown>).showSaveFilePicker = undefined;
  (window as unknown as Record<string, unknown>).showDirectoryPicker = async () => navigator.storage.getDirectory();
}

class BrowserDriver implements RoadDriver {
  readonly mode = 'browser';
  private readonly scratch = mkdtempSync(join(tmpdir(), 'orivex-road-browser-'));

  constructor(
    private readonly page: Page,
    private readonly closeEditor: () => Promise<void>,
  ) {}

  run<T, A = null>(fn: (arg: A) => T | Promise<T>, arg?: A): Promise<T> {
    return this.page.evaluate(fn as (arg: unknown) => Promise<T>, arg ?? null);
  }

  async drag(path: readonly Point[]): Promise<void> {
    await this.page.mouse.move(path[0]!.x, path[0]!.y);
    await this.page.mouse.down();
    for (const point of path.slice(1)) await this.page.mouse.move(point.x, point.y);
    await this.page.mouse.up();
  }

  async click(at: Point): Promise<void> {
    await this.page.mouse.click(at.x, at.y);
  }

  async chooseFiles(open: () => Promise<void>, files: readonly PickedFile[]): Promise<void> {
    const chooser = this.page.waitForEvent('filechooser');
    await open();
    await (await chooser).setFiles(files.map((f) => ({ name: f.name, mimeType: f.type, buffer: f.bytes })));
  }

  async savedProject(save: () => Promise<void>): Promise<string> {
    const download: Promise<Download> = this.page.waitForEvent('download');
    await save();
    return readFileSync((await (await download).path())!, 'utf8');
  }

  async exportedPackage(build: () => Promise<void>): Promise<string> {
    await build();
    const dir = join(this.scratch, 'export');
    for (const file of await readOriginFiles(this.page)) {
      const path = join(dir, file.path);
      mkdirSync(join(path, '..'), { recursive: true });
      writeFileSync(path, file.bytes);
    }
    return dir;
  }

  async restart(): Promise<void> {
    await this.page.reload();
    await this.page.waitForFunction(EDITOR_READY, undefined, { timeout: 30_000 });
  }

  async screenshot(name: string): Promise<void> {
    await this.page.screenshot({ path: join(screenshotDir, `${name}.png`) });
  }

  async close(): Promise<void> {
    await this.closeEditor();
    rmSync(this.scratch, { recursive: true, force: true });
  }
}

export async function openBrowserRoad(): Promise<RoadDriver> {
  const editor = await openEditorInBrowser({ context: { acceptDownloads: true }, prepare: (context) => context.addInitScript(browserFileServices) });
  return new BrowserDriver(editor.page, editor.close);
}

// ---------------------------------------------------------------------------------------------------
// Desktop mode

/** True when the studio executable, Xvfb, WebKitWebDriver and the X tools the folder chooser needs are here. */
export function desktopRoadAvailable(): boolean {
  if (!existsSync(orivexBinary())) return false;
  try {
    for (const tool of ['Xvfb', 'WebKitWebDriver', 'xwininfo']) execFileSync('which', [tool], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

/**
 * In the page: the next file input clicked gets these files, as the studio's own file chooser would
 * give them (an automated window shows no chooser).
 */
function answerNextFileInput(files: Array<{ name: string; type: string; base64: string }>) {
  const click = HTMLInputElement.prototype.click;
  HTMLInputElement.prototype.click = function (this: HTMLInputElement) {
    if (this.type !== 'file') return click.call(this);
    HTMLInputElement.prototype.click = click;
    const transfer = new DataTransfer();
    for (const f of files) transfer.items.add(new File([Uint8Array.from(atob(f.base64), (c) => c.charCodeAt(0))], f.name, { type: f.type }));
    this.files = transfer.files;
    setTimeout(() => {
      this.dispatchEvent(new Event('input', { bubbles: true }));
      this.dispatchEvent(new Event('change', { bubbles: true }));
    });
  };
}

const EXPORT_FOLDER = 'tour-export';

class DesktopDriver implements RoadDriver {
  readonly mode = 'desktop';
  private session: WebDriverSession | null = null;

  constructor(
    private readonly home: string,
    private readonly runtimeDir: string,
    private readonly xvfb: Started & { display: string },
    private readonly driver: Started & { url: string },
  ) {}

  async open(): Promise<void> {
    this.session = await WebDriverSession.create(this.driver.url, orivexBinary(), ['--automation']);
    await this.session.waitFor(EDITOR_READY, 60_000);
  }

  private get s(): WebDriverSession {
    if (!this.session) throw new Error('The studio window is not open');
    return this.session;
  }

  async run<T, A = null>(fn: (arg: A) => T | Promise<T>, arg?: A): Promise<T> {
    const answer = await this.s.execute<T | { __error: string }>(`return (${fn.toString()})(arguments[0]);`, [arg ?? null]);
    if (answer && typeof answer === 'object' && '__error' in answer) throw new Error(`In the page: ${answer.__error}`);
    return answer as T;
  }

  private pointer(steps: unknown[]): Promise<void> {
    return this.s.performActions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: steps }]);
  }

  private static move(at: Point) {
    return { type: 'pointerMove', origin: 'viewport', x: Math.round(at.x), y: Math.round(at.y), duration: 0 };
  }

  drag(path: readonly Point[]): Promise<void> {
    return this.pointer([
      DesktopDriver.move(path[0]!),
      { type: 'pointerDown', button: 0 },
      ...path.slice(1).map(DesktopDriver.move),
      { type: 'pointerUp', button: 0 },
    ]);
  }

  click(at: Point): Promise<void> {
    return this.pointer([DesktopDriver.move(at), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
  }

  async chooseFiles(open: () => Promise<void>, files: readonly PickedFile[]): Promise<void> {
    await this.run(answerNextFileInput, files.map((f) => ({ name: f.name, type: f.type, base64: f.bytes.toString('base64') })));
    await open();
  }

  async savedProject(save: () => Promise<void>): Promise<string> {
    await save();
    const path = await this.run(() => (window as unknown as { __orivexEditor: { getState(): { projectPath: string } } }).__orivexEditor.getState().projectPath);
    return readFileSync(path, 'utf8');
  }

  /** The studio's folder chooser opens in its working folder (the scratch home): a typed name is taken. */
  async exportedPackage(build: () => Promise<void>): Promise<string> {
    const env = { ...process.env, DISPLAY: this.xvfb.display };
    const building = build();
    let dialog: string | undefined;
    for (let i = 0; i < 150 && !dialog; i += 1) {
      const tree = execFileSync('xwininfo', ['-root', '-tree'], { env, encoding: 'utf8' });
      dialog = /^\s*(0x[0-9a-f]+) "Choose the export folder"/m.exec(tree)?.[1];
      if (!dialog) await new Promise((r) => setTimeout(r, 100));
    }
    if (!dialog) throw new Error('The export folder chooser did not open');
    execFileSync('python3', [join(repoRoot, 'e2e', 'x11_type.py'), dialog, EXPORT_FOLDER], { env });
    await building;
    return join(this.home, EXPORT_FOLDER);
  }

  async restart(): Promise<void> {
    await this.session?.close();
    this.session = null;
    await this.open();
  }

  async screenshot(name: string): Promise<void> {
    writeFileSync(join(screenshotDir, `${name}.png`), await this.s.screenshot());
  }

  async close(): Promise<void> {
    await this.session?.close();
    await this.driver.stop();
    await this.xvfb.stop();
    rmSync(this.home, { recursive: true, force: true });
    rmSync(this.runtimeDir, { recursive: true, force: true });
  }
}

export async function openDesktopRoad(): Promise<RoadDriver> {
  const home = mkdtempSync(join(tmpdir(), 'orivex-road-desktop-'));
  const runtimeDir = mkdtempSync(join(tmpdir(), 'orivex-runtime-'));
  mkdirSync(join(home, 'Documents'), { recursive: true });
  mkdirSync(screenshotDir, { recursive: true });
  const xvfb = await startXvfb();
  const driver = await startWebDriver({ ...scratchHomeEnv(home, runtimeDir), DISPLAY: xvfb.display }, home);
  const road = new DesktopDriver(home, runtimeDir, xvfb, driver);
  await road.open();
  return road;
}
