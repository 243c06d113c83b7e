// Drives the real orivex-studio executable under Xvfb through WebKitWebDriver (plain WebDriver over HTTP).
// The driver runs inside its own session bus with an unlocked GNOME keyring, so the credential store works
// (or, on request, with a keyring that takes every call and never answers).

import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll } from 'vitest';

export const repoRoot = fileURLToPath(new URL('..', import.meta.url));
export const studioBinary = resolve(repoRoot, process.env.ORIVEX_BINARY ?? 'build/orivex-studio');
// Built beside the program: owns the Secret Service's name and never answers.
export const stalledKeyring =
  process.env.ORIVEX_STALLED_KEYRING ?? resolve(dirname(studioBinary), 'platform', 'orivex_stalled_keyring');

export type Keyring = 'gnome-keyring' | 'stalled';

async function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => done(port));
    });
  });
}

function stopGroup(child: ChildProcess | undefined): void {
  if (!child?.pid || child.exitCode !== null) return;
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    // already gone
  }
}

// Starts Xvfb on a free display number; resolves with ":N".
function startXvfb(): Promise<{ display: string; process: ChildProcess }> {
  return new Promise((done, fail) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
      detached: true,
    });
    let text = '';
    let errors = '';
    xvfb.stderr?.on('data', (chunk) => (errors += chunk));
    xvfb.stdio[3]?.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done({ display: ':' + text.trim(), process: xvfb });
    });
    xvfb.once('exit', (code) => fail(new Error(`Xvfb exited (${code}): ${errors}`)));
    xvfb.once('error', fail);
  });
}

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

export class DesktopSession {
  readonly home: string;
  readonly env: NodeJS.ProcessEnv;
  display = '';
  private xvfb?: ChildProcess;
  private driver?: ChildProcess;
  private driverUrl = '';
  private sessionId = '';
  driverLog = '';

  constructor(
    private readonly keyring: Keyring = 'gnome-keyring',
    private readonly binary = studioBinary,
  ) {
    this.home = mkdtempSync(join(tmpdir(), 'orivex-shell-'));
    const dirs = { XDG_DATA_HOME: '.local/share', XDG_CONFIG_HOME: '.config', XDG_CACHE_HOME: '.cache', XDG_RUNTIME_DIR: 'run' };
    this.env = { ...process.env, HOME: this.home, LANG: 'C.UTF-8', NO_AT_BRIDGE: '1' };
    for (const [name, relative] of Object.entries(dirs)) {
      const dir = join(this.home, relative);
      mkdirSync(dir, { recursive: true, mode: 0o700 });
      this.env[name] = dir;
    }
    delete this.env.DBUS_SESSION_BUS_ADDRESS;
    delete this.env.WAYLAND_DISPLAY;
  }

  async start(): Promise<void> {
    const xvfb = await startXvfb();
    this.xvfb = xvfb.process;
    this.display = xvfb.display;
    this.env.DISPLAY = this.display;
    const port = await freePort();
    this.driverUrl = `http://127.0.0.1:${port}`;
    const keyring =
      this.keyring === 'stalled'
        ? '"$ORIVEX_STALLED_KEYRING" > "$HOME/keyring-ready" & ' +
          'i=0; while [ ! -s "$HOME/keyring-ready" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; '
        : 'printf %s "$ORIVEX_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; ';
    const script = keyring + 'exec WebKitWebDriver --port="$ORIVEX_DRIVER_PORT"';
    this.driver = spawn('dbus-run-session', ['--', 'sh', '-c', script], {
      env: {
        ...this.env,
        ORIVEX_KEYRING_PASSWORD: 'orivex-test-keyring',
        ORIVEX_DRIVER_PORT: String(port),
        ORIVEX_STALLED_KEYRING: stalledKeyring,
      },
      stdio: ['ignore', 'pipe', 'pipe'],
      detached: true,
    });
    this.driver.stdout?.on('data', (chunk) => (this.driverLog += chunk));
    this.driver.stderr?.on('data', (chunk) => (this.driverLog += chunk));
    for (let attempt = 0; ; attempt++) {
      try {
        const status = await fetch(`${this.driverUrl}/status`);
        if (status.ok) break;
      } catch {
        // not listening yet
      }
      if (attempt > 150) throw new Error('WebKitWebDriver did not start:\n' + this.driverLog);
      await new Promise((r) => setTimeout(r, 100));
    }
    const created = await this.call('POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary: this.binary, args: ['--automation'] } },
      },
    });
    this.sessionId = (created as { sessionId: string }).sessionId;
  }

  async stop(): Promise<void> {
    if (this.sessionId) {
      await this.request('DELETE', '').catch(() => undefined);
      this.sessionId = '';
    }
    stopGroup(this.driver);
    stopGroup(this.xvfb);
    rmSync(this.home, { recursive: true, force: true });
  }

  // One WebDriver call relative to the session: '' is the session itself, '/url' its current address, …
  request(method: string, path: string, body?: Json): Promise<Json> {
    return this.call(method, `/session/${this.sessionId}${path}`, body);
  }

  // One WebDriver call to the driver itself.
  private async call(method: string, path: string, body?: Json): Promise<Json> {
    const url = this.driverUrl + path;
    const response = await fetch(url, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = (await response.json()) as { value: Json };
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(reply.value)}`);
    return reply.value;
  }

  // Runs a function body in the page (WebDriver execute/sync).
  execute<T = Json>(script: string, ...args: Json[]): Promise<T> {
    return this.request('POST', '/execute/sync', { script, args }) as Promise<T>;
  }

  // Runs an async function body in the page; its result is what the body's promise resolves with.
  run<T = Json>(body: string, ...args: Json[]): Promise<T> {
    const script = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
        .then((value) => done({ value }), (error) => done({ thrown: typeof error === 'string' ? error : String(error) }));`;
    return (this.request('POST', '/execute/async', { script, args }) as Promise<{ value?: T; thrown?: string }>).then(
      (result) => {
        if (result.thrown !== undefined) throw new Error('page script failed: ' + result.thrown);
        return result.value as T;
      },
    );
  }

  // Waits until the start page has loaded under the application's origin.
  async waitForStartPage(): Promise<void> {
    for (let attempt = 0; attempt < 200; attempt++) {
      const state = await this.execute<{ url: string; ready: string }>(
        'return { url: location.href, ready: document.readyState };',
      ).catch(() => undefined);
      if (state && state.url.startsWith('orivex://app/') && state.ready === 'complete') return;
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error('the start page did not load');
  }
}

/**
 * A studio window for the tests of one file: started and showing its start page before them, stopped
 * after them. `binary` is the program the driver starts (a test build of the window, say).
 */
export function desktopSessionForFile(keyring?: Keyring, binary?: string): DesktopSession {
  const session = new DesktopSession(keyring, binary);
  beforeAll(async () => {
    await session.start();
    await session.waitForStartPage();
  }, 180_000);
  afterAll(async () => {
    await session.stop();
  });
  return session;
}
