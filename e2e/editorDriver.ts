// One small set of author actions over two drivers, so an end-to-end road can run in headless Chromium
// (Playwright) and in the real studio window (WebKitWebDriver) alike. Elements are found by a CSS
// selector and, when given, a text they contain; clicks, typing and pointer drags go through each
// driver's own input, as a person's would.

import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { chooseInDialog, openDialogShown, scratchHomeEnv, startWebDriver, startXvfb, typeIntoWindow, WebDriverSession } from './editorDesktop.ts';
import { orivexBinary } from './playerPackage.ts';

export interface Point {
  x: number;
  y: number;
}

export interface Box extends Point {
  width: number;
  height: number;
}

/** An element: a CSS selector, and optionally a text it contains and which of the matches (from 0). */
export type Target = string | { css: string; text?: string; nth?: number };

export interface EditorDriver {
  readonly mode: 'chromium' | 'desktop';
  click(target: Target): Promise<void>;
  /** Replaces a field's text by typing. */
  type(target: Target, text: string): Promise<void>;
  /** Sets a field that takes no typing (a colour well) the way its picker does: value, then input. */
  setValue(target: Target, value: string): Promise<void>;
  box(target: Target): Promise<Box>;
  /** Presses at the first point, moves through the others and releases at the last. */
  drag(points: Point[]): Promise<void>;
  clickAt(point: Point): Promise<void>;
  /** Moves the mouse to a point without pressing. */
  hover(point: Point): Promise<void>;
  /** Presses and releases a key wherever the focus is. */
  press(key: 'Escape'): Promise<void>;
  /** Answers the file chooser that `open` makes the page show with these files. */
  chooseFiles(open: () => Promise<void>, paths: readonly string[]): Promise<void>;
  /** Runs a function body in the page with `args`; awaits what it returns. */
  evaluate<T>(body: string, ...args: unknown[]): Promise<T>;
  waitFor(condition: string, timeoutMs?: number): Promise<void>;
  screenshot(path: string): Promise<void>;
}

const parts = (target: Target) => (typeof target === 'string' ? { css: target } : target);

/** Page code that finds a target (arguments: css, text, nth), or null. */
const FIND = `(css, text, nth) => {
  const all = [...document.querySelectorAll(css)].filter((e) => !text || (e.textContent || '').replace(/\\s+/g, ' ').includes(text));
  return all[nth || 0] || null;
}`;

/** Polls a condition until it holds. */
async function poll(check: () => boolean | Promise<boolean>, what: string, timeoutMs: number): Promise<void> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await Promise.resolve().then(check).catch(() => false)) return;
    if (Date.now() > end) throw new Error(`Timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export function playwrightDriver(page: Page): EditorDriver {
  const locate = (target: Target) => {
    const { css, text, nth } = parts(target);
    const all = text ? page.locator(css).filter({ hasText: text }) : page.locator(css);
    return all.nth(nth ?? 0);
  };
  const driver: EditorDriver = {
    mode: 'chromium',
    click: (target) => locate(target).click(),
    async type(target, text) {
      const field = locate(target);
      await field.fill('');
      await field.pressSequentially(text);
    },
    setValue: (target, value) => locate(target).fill(value),
    async box(target) {
      const box = await locate(target).boundingBox();
      if (!box) throw new Error(`No box for ${JSON.stringify(target)}`);
      return box;
    },
    async drag(points) {
      await page.mouse.move(points[0].x, points[0].y);
      await page.mouse.down();
      for (const p of points.slice(1)) await page.mouse.move(p.x, p.y);
      await page.mouse.up();
    },
    clickAt: (p) => page.mouse.click(p.x, p.y),
    hover: (p) => page.mouse.move(p.x, p.y, { steps: 3 }),
    press: (key) => page.keyboard.press(key),
    async chooseFiles(open, paths) {
      const chooser = page.waitForEvent('filechooser');
      await open();
      await (await chooser).setFiles([...paths]);
    },
    evaluate: <T>(body: string, ...args: unknown[]) =>
      page.evaluate(({ body, args }) => new Function('args', `return (async () => { ${body} })();`)(args), { body, args }) as Promise<T>,
    waitFor: (condition, timeoutMs = 30_000) => poll(() => driver.evaluate<boolean>(`return Boolean(${condition});`), condition, timeoutMs),
    screenshot: async (path) => void (await page.screenshot({ path })),
  };
  return driver;
}

/** WebDriver's code points of the keys the roads press. */
const KEYS = { Escape: '\uE00C' };

export function webDriver(session: WebDriverSession, display: string): EditorDriver {
  const element = async (target: Target): Promise<string> => {
    const { css, text, nth } = parts(target);
    let id: string | null = null;
    await poll(
      async () => {
        id = await session.findElement(`return (${FIND})(...arguments);`, [css, text ?? '', nth ?? 0]);
        return id !== null;
      },
      JSON.stringify(target),
      10_000,
    );
    return id!;
  };
  const driver: EditorDriver = {
    mode: 'desktop',
    click: async (target) => session.elementClick(await element(target)),
    async type(target, text) {
      const id = await element(target);
      // Typing replaces the selection: select what is there, then type over it.
      await session.withElement(id, `arguments[0].focus(); arguments[0].select();`);
      await session.elementSendKeys(id, text);
    },
    async setValue(target, value) {
      await session.withElement(
        await element(target),
        `const e = arguments[0];
         Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(e, arguments[1]);
         e.dispatchEvent(new Event('input', { bubbles: true }));
         e.dispatchEvent(new Event('change', { bubbles: true }));`,
        value,
      );
    },
    async box(target) {
      return session.withElement<Box>(await element(target), `const r = arguments[0].getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };`);
    },
    drag: (points) =>
      session.pointer([
        { type: 'pointerMove', x: points[0].x, y: points[0].y },
        { type: 'pointerDown' },
        ...points.slice(1).map((p) => ({ type: 'pointerMove' as const, x: p.x, y: p.y })),
        { type: 'pointerUp' },
      ]),
    clickAt: (p) => session.pointer([{ type: 'pointerMove', x: p.x, y: p.y }, { type: 'pointerDown' }, { type: 'pointerUp' }]),
    hover: (p) => session.pointer([{ type: 'pointerMove', x: p.x, y: p.y }]),
    press: (key) =>
      session.performActions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: KEYS[key] }, { type: 'keyUp', value: KEYS[key] }] }]),
    async chooseFiles(open, paths) {
      // Media goes through the studio's own dialog, answered with the keyboard. WebKit shows no chooser
      // for a file input under automation: an input the page creates is kept from opening and receives
      // the files through the driver's file upload instead.
      await session.execute(
        `if (!window.__driverFileInputs) {
           window.__driverFileInputs = [];
           const click = HTMLInputElement.prototype.click;
           HTMLInputElement.prototype.click = function () {
             if (this.type !== 'file') return click.call(this);
             this.setAttribute('data-driver-file-input', String(window.__driverFileInputs.push(this)));
           };
         }
         window.__driverFileInputs.length = 0;`,
      );
      await open();
      const captured = () => session.execute<boolean>(`return window.__driverFileInputs.length > 0;`);
      await poll(async () => (await captured()) || openDialogShown(display), 'a file chooser', 20_000);
      if (!(await captured())) return chooseInDialog(display, paths);
      const input = await element('input[type="file"][data-driver-file-input]');
      await session.elementSendKeys(input, paths.join('\n'));
    },
    evaluate: <T>(body: string, ...args: unknown[]) => session.run<T>(`const args = arguments[0]; ${body}`, [args]),
    waitFor: (condition, timeoutMs = 30_000) => session.waitFor(condition, timeoutMs),
    async screenshot(path) {
      // The window's picture follows the page a frame later: let two frames draw first.
      await session.execute(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
      writeFileSync(path, await session.screenshot());
    },
  };
  return driver;
}

/** True when the studio executable, Xvfb, WebKitWebDriver and the X tools that answer its choosers are here. */
export function studioWindowAvailable(): boolean {
  return existsSync(orivexBinary()) && ['Xvfb', 'WebKitWebDriver', 'xwininfo', 'xdotool'].every((tool) => spawnSync('which', [tool]).status === 0);
}

export interface StudioWindow {
  driver: EditorDriver;
  session: WebDriverSession;
  /** Ends the studio and starts it again on the same home; `driver` then drives the new window. */
  restart(): Promise<void>;
  /** The scratch home the studio runs in (also its working folder, where its choosers open). */
  home: string;
  display: string;
  close(): Promise<void>;
}

/** The studio in its own window on a virtual display, from a fresh home, with its editor ready. */
export async function openStudioWindow(): Promise<StudioWindow> {
  const home = mkdtempSync(join(tmpdir(), 'orivex-studio-home-'));
  const runtimeDir = mkdtempSync(join(tmpdir(), 'orivex-runtime-'));
  mkdirSync(join(home, 'Documents'), { recursive: true });
  const xvfb = await startXvfb();
  const webDriverProcess = await startWebDriver({ ...scratchHomeEnv(home, runtimeDir), DISPLAY: xvfb.display }, home);
  const start = async () => {
    const session = await WebDriverSession.create(webDriverProcess.url, orivexBinary(), ['--automation']);
    await session.waitFor(`document.documentElement.dataset.editorReady === 'true'`, 60_000);
    return session;
  };
  const session = await start();
  const studio: StudioWindow = {
    driver: webDriver(session, xvfb.display),
    session,
    home,
    display: xvfb.display,
    async restart() {
      await studio.session.close();
      studio.session = await start();
      studio.driver = webDriver(studio.session, xvfb.display);
    },
    async close() {
      await studio.session.close();
      await webDriverProcess.stop();
      await xvfb.stop();
      rmSync(home, { recursive: true, force: true });
      rmSync(runtimeDir, { recursive: true, force: true });
    },
  };
  return studio;
}

/** Answers the studio's folder chooser titled `title` by typing a folder name into it, as the author would. */
export async function answerFolderChooser(display: string, title: string, folderName: string): Promise<void> {
  const env = { ...process.env, DISPLAY: display };
  const x = (...args: string[]) => execFileSync('xwininfo', args, { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const chooser = () => new RegExp(`^\\s*(0x[0-9a-f]+) "${title}"`, 'm').exec(x('-root', '-tree'))?.[1];
  let dialog: string | undefined;
  await poll(() => (dialog = chooser()) !== undefined, `the window "${title}"`, 20_000);
  // Keys reach a window only once it is on screen.
  await poll(() => x('-id', dialog!).includes('IsViewable'), `the window "${title}" on screen`, 20_000);
  await typeIntoWindow(display, dialog!, folderName);
  await poll(() => chooser() === undefined, `the window "${title}" to take the folder and close`, 20_000);
}
