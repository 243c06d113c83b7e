// Shared helpers of the editor's end-to-end tests: a small static file server for editor/dist, a
// headless Chromium with software WebGL, and the built editor opened in it.

import { createServer } from 'node:http';
import type { Server } from 'node:http';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { chromium } from 'playwright-core';
import type { Browser, BrowserContext, BrowserContextOptions, Page } from 'playwright-core';
import { CHROMIUM_FLAGS, CHROMIUM_PATH } from './chromium.ts';

export const repoRoot = resolve(import.meta.dirname, '..');
export const editorDist = join(repoRoot, 'editor', 'dist');

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.jpg': 'image/jpeg',
  '.png': 'image/png',
  '.glb': 'model/gltf-binary',
  '.svg': 'image/svg+xml',
};

/** Prefix under which `serveFolder` answers absolute files below its `filesRoot` (the host's file URLs). */
export const FILE_ROUTE = '/__file__';

/** Serves a folder on loopback; resolves with its address and a close function. */
export async function serveFolder(root: string, filesRoot?: string): Promise<{ url: string; close: () => Promise<void> }> {
  const base = resolve(root);
  const server: Server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    const isFile = filesRoot !== undefined && path.startsWith(`${FILE_ROUTE}/`);
    const top = isFile ? resolve(filesRoot) : base;
    let file = isFile ? normalize(path.slice(FILE_ROUTE.length)) : normalize(join(base, path));
    if (file !== top && !file.startsWith(top + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      if (statSync(file).isDirectory()) file = join(file, 'index.html');
      const body = readFileSync(file);
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
      res.end(body);
    } catch {
      res.writeHead(404).end('Not found');
    }
  });
  await new Promise<void>((ok) => server.listen(0, '127.0.0.1', ok));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((ok) => server.close(() => ok())) };
}

/** Headless Chromium; Playwright gives every launch a fresh, temporary profile folder. */
export async function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: CHROMIUM_FLAGS,
  });
}

export const screenshotDir = join(repoRoot, 'e2e', 'screenshots');

export interface EditorInBrowser {
  page: Page;
  close(): Promise<void>;
}

/**
 * The built editor served on loopback and opened in headless Chromium, ready for input. `prepare` runs
 * on the browser context before the page loads (init scripts, routes).
 */
export async function openEditorInBrowser(
  options: { context?: BrowserContextOptions; readyTimeoutMs?: number; prepare?: (context: BrowserContext) => Promise<unknown> } = {},
): Promise<EditorInBrowser> {
  if (!existsSync(join(editorDist, 'index.html'))) throw new Error('editor/dist is missing: run npm run build first');
  mkdirSync(screenshotDir, { recursive: true });
  const server = await serveFolder(editorDist);
  const browser = await launchChromium();
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, ...options.context });
  await options.prepare?.(context);
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(server.url);
  await page.waitForSelector('html[data-editor-ready="true"]', { timeout: options.readyTimeoutMs ?? 30_000 });
  return {
    page,
    close: async () => {
      await browser.close();
      await server.close();
    },
  };
}

/**
 * Init script: records, from before the editor's script runs, the title and the text the page shows
 * after every change of the document, in `window.__shown`.
 */
export function recordEverythingShown() {
  const shown: string[] = [];
  (window as unknown as { __shown: string[] }).__shown = shown;
  const record = () => {
    shown.push(document.title);
    if (document.body) shown.push(document.body.innerText);
  };
  new MutationObserver(record).observe(document, { childList: true, subtree: true, characterData: true, attributes: true });
}

/** What `recordEverythingShown` saw in a page. */
export async function everythingShown(page: Page): Promise<string[]> {
  return page.evaluate(() => (window as unknown as { __shown: string[] }).__shown);
}

/** Every file in the page origin's private file system (where the export's folder picker points in tests). */
export async function readOriginFiles(page: Page): Promise<Array<{ path: string; bytes: Buffer }>> {
  const files: Array<{ path: string; base64: string }> = await page.evaluate(async () => {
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
  return files.map((file) => ({ path: file.path, bytes: Buffer.from(file.base64, 'base64') }));
}

/**
 * A page script for Chromium: saving offers a download, and the export folder picker answers with the
 * origin's private file system, which the test reads back (`readOriginFiles`, `copyOriginFiles`).
 */
export function answerPickersWithOriginFiles(): void {
  (window as unknown as Record<string, unknown>).showSaveFilePicker = undefined;
  (window as unknown as Record<string, unknown>).showDirectoryPicker = async () => navigator.storage.getDirectory();
}

/** Writes every file of the page origin's private file system into `dir`; answers their paths in it. */
export async function copyOriginFiles(page: Page, dir: string): Promise<string[]> {
  const files = await readOriginFiles(page);
  for (const file of files) {
    mkdirSync(dirname(join(dir, file.path)), { recursive: true });
    writeFileSync(join(dir, file.path), file.bytes);
  }
  return files.map((file) => file.path);
}
