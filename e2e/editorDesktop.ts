// Driving the real studio window: Xvfb, WebKitWebDriver and a minimal W3C WebDriver client.

import { spawn, spawnSync } from 'node:child_process';
import type { ChildProcess } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { dirname, join } from 'node:path';

export async function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolvePort(port));
    });
  });
}

/**
 * The environment of a studio that runs with a scratch home: HOME and the XDG data, config, cache and
 * documents folders below it, and the runtime folder when one is given.
 */
export function scratchHomeEnv(home: string, runtimeDir?: string): NodeJS.ProcessEnv {
  return {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_DOCUMENTS_DIR: join(home, 'Documents'),
    ...(runtimeDir ? { XDG_RUNTIME_DIR: runtimeDir } : {}),
  };
}

export interface Started {
  child: ChildProcess;
  stop(): Promise<void>;
}

function stopper(child: ChildProcess): () => Promise<void> {
  return () =>
    new Promise((done) => {
      if (child.exitCode !== null || child.signalCode !== null) return done();
      child.once('exit', () => done());
      child.kill('SIGTERM');
    });
}

/** A virtual X display; answers its DISPLAY value. */
export async function startXvfb(): Promise<Started & { display: string }> {
  for (let n = 90 + Math.floor(Math.random() * 100); ; n += 1) {
    const display = `:${n}`;
    const child = spawn('Xvfb', [display, '-screen', '0', '1440x900x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    const ok = await new Promise<boolean>((resolveOk) => {
      const timer = setTimeout(() => resolveOk(true), 1500);
      child.once('exit', () => {
        clearTimeout(timer);
        resolveOk(false);
      });
    });
    if (ok) return { child, display, stop: stopper(child) };
  }
}

/** WebKitWebDriver; the studio it starts runs in `cwd` (where its file choosers open). */
export async function startWebDriver(env: NodeJS.ProcessEnv, cwd?: string): Promise<Started & { url: string }> {
  const port = await freePort();
  const child = spawn('WebKitWebDriver', [`--port=${port}`], { env, cwd, stdio: ['ignore', 'ignore', 'inherit'] });
  const url = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i += 1) {
    try {
      const answer = await fetch(`${url}/status`);
      if (answer.ok) return { child, url, stop: stopper(child) };
    } catch {
      // Not listening yet.
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('WebKitWebDriver did not start');
}

/** The studio's open dialog is on the display (its title is "Choose a file" or "Choose files"). */
export function openDialogShown(display: string): boolean {
  const found = spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Choose a? ?files?$'], { env: { ...process.env, DISPLAY: display } });
  return found.status === 0 && found.stdout.toString().trim() !== '';
}

/**
 * Answers the studio's open dialog on the display with the keyboard (xdotool): waits for the dialog,
 * types the path into its location field and accepts. Several files are chosen as an author would: the
 * folder they are alone in is typed and opened, then all of it is selected and accepted.
 */
export async function chooseInDialog(display: string, path: string | readonly string[]): Promise<void> {
  const paths = typeof path === 'string' ? [path] : path;
  const folder = dirname(paths[0]!);
  if (paths.length > 1 && (paths.some((p) => dirname(p) !== folder) || readdirSync(folder).length !== paths.length)) {
    throw new Error(`choosing several files needs a folder that holds only them: ${folder}`);
  }
  let dialog = '';
  for (let i = 0; i < 600 && !dialog; i += 1) {
    dialog = xdotool(display, 'search', '--onlyvisible', '--name', '^Choose a? ?files?$').out.split('\n')[0];
    if (!dialog) await new Promise((r) => setTimeout(r, 100));
  }
  if (!dialog) throw new Error('The open dialog did not appear');
  if (paths.length === 1) await typeIntoWindow(display, dialog, paths[0]!);
  else await typeIntoWindow(display, dialog, folder + '/', ['ctrl+a', 'Return']);
}

function xdotool(display: string, ...args: string[]): { ok: boolean; out: string; failure: string } {
  const done = spawnSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8', timeout: 30_000 });
  return { ok: done.status === 0, out: (done.stdout ?? '').trim(), failure: `xdotool ${args.join(' ')}: ${done.signal ?? done.status} ${done.stderr}` };
}

/**
 * Types into a window (an X window id) as a person at the keyboard (xdotool): gives it the focus, types
 * the text, presses Return, then any further keys.
 */
export async function typeIntoWindow(display: string, window: string, text: string, thenKeys: readonly string[] = []): Promise<void> {
  const steps = [['windowfocus', '--sync', window], ['type', '--delay', '40', text], ['key', 'Return'], ...thenKeys.map((key) => ['key', key])];
  for (const args of steps) {
    await new Promise((r) => setTimeout(r, 500)); // the window settles (focus, a location field's completion) between steps
    const step = xdotool(display, ...args);
    if (!step.ok) throw new Error(step.failure);
  }
}

/** Child process ids of a process (from /proc). */
export function childPids(pid: number): number[] {
  try {
    return readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

/** Every process below a process: its children, their children, and so on. */
export const descendantPids = (pid: number): number[] => childPids(pid).flatMap((child) => [child, ...descendantPids(child)]);

/** Whether a process still runs (a zombie has ended). One read of its state, so no gap between a check and a use. */
export function processRuns(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.charAt(stat.lastIndexOf(')') + 2) !== 'Z';
  } catch {
    return false;
  }
}

/** Waits until every one of the processes has ended: the end itself is what is waited for. */
export async function processesEnded(pids: readonly number[], timeoutMs = 60_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (pids.some(processRuns)) {
    if (Date.now() > deadline) throw new Error(`processes ${pids.filter(processRuns).join(', ')} still run after ${timeoutMs} ms`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** The key under which WebDriver names an element. */
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverSession {
  private constructor(
    private readonly base: string,
    readonly id: string,
  ) {}

  static async create(driverUrl: string, binary: string, args: string[]): Promise<WebDriverSession> {
    const answer = await fetch(`${driverUrl}/session`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args }, timeouts: { script: 600_000 } } } }),
    });
    const body = (await answer.json()) as { value: { sessionId?: string; message?: string } };
    if (!answer.ok || !body.value.sessionId) throw new Error(`No WebDriver session: ${body.value.message ?? answer.status}`);
    return new WebDriverSession(`${driverUrl}/session/${body.value.sessionId}`, body.value.sessionId);
  }

  private async call<T>(method: string, path: string, body?: unknown): Promise<T> {
    const answer = await fetch(`${this.base}${path}`, {
      method,
      headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const parsed = (await answer.json()) as { value: T & { error?: string; message?: string } };
    if (!answer.ok) throw new Error(`WebDriver ${method} ${path}: ${parsed.value?.message ?? answer.status}`);
    return parsed.value;
  }

  /** Runs a function body in the page (`arguments` as usual); awaits a returned promise. */
  execute<T>(body: string, args: unknown[] = []): Promise<T> {
    return this.call<T>('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1]; Promise.resolve((async function () { ${body} }).apply(null, Array.prototype.slice.call(arguments, 0, -1))).then(done, (e) => done({ __error: String(e && e.message || e) }));`,
      args,
    });
  }

  /** Runs a function body in the page like `execute`; a failure in the page is thrown here. */
  async run<T>(body: string, args: unknown[] = []): Promise<T> {
    const answer = await this.execute<T | { __error: string }>(body, args);
    if (answer && typeof answer === 'object' && '__error' in answer) throw new Error(`page script failed: ${answer.__error}`);
    return answer as T;
  }

  async waitFor(condition: string, timeoutMs = 30_000): Promise<void> {
    const end = Date.now() + timeoutMs;
    for (;;) {
      try {
        if (await this.execute<boolean>(`return Boolean(${condition});`)) return;
      } catch {
        // The page may be between loads.
      }
      if (Date.now() > end) throw new Error(`Timed out waiting for ${condition}`);
      await new Promise((r) => setTimeout(r, 250));
    }
  }

  /** Performs W3C input actions (real pointer and key input in the window). */
  async performActions(actions: unknown[]): Promise<void> {
    await this.call('POST', '/actions', { actions });
  }

  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.call<string>('GET', '/screenshot'), 'base64');
  }

  async close(): Promise<void> {
    await fetch(this.base, { method: 'DELETE' }).catch(() => undefined);
  }

  /** The element a page function body returns (by its WebDriver reference), or null. */
  async findElement(body: string, args: unknown[] = []): Promise<string | null> {
    const found = await this.execute<Record<string, string> | null>(body, args);
    return found ? (found[ELEMENT_KEY] ?? null) : null;
  }

  /** Runs a function body with the element as `arguments[0]` and the other arguments after it. */
  withElement<T>(id: string, body: string, ...args: unknown[]): Promise<T> {
    return this.execute<T>(body, [{ [ELEMENT_KEY]: id }, ...args]);
  }

  /** A real click in the middle of the element, scrolled into view first. */
  async elementClick(id: string): Promise<void> {
    await this.call('POST', `/element/${id}/click`, {});
  }

  /** Types into the element (a file input takes the paths of the files to choose, one a line). */
  async elementSendKeys(id: string, text: string): Promise<void> {
    await this.call('POST', `/element/${id}/value`, { text });
  }

  /** One mouse gesture: moves to viewport points, presses and releases the main button. */
  async pointer(steps: Array<{ type: 'pointerMove'; x: number; y: number } | { type: 'pointerDown' | 'pointerUp' }>): Promise<void> {
    const actions = steps.map((step) =>
      step.type === 'pointerMove'
        ? { type: 'pointerMove', origin: 'viewport', x: Math.round(step.x), y: Math.round(step.y), duration: 0 }
        : { type: step.type, button: 0 },
    );
    await this.performActions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }]);
    await this.call('DELETE', '/actions');
  }
}
