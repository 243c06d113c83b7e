// The studio window on Linux: the real executable under Xvfb, driven by WebKitWebDriver. These tests do
// not depend on what the editor shows; they drive the page bridge with WebDriver's execute script.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

import { desktopSessionForFile, repoRoot } from './desktopSession';
import { typeIntoWindow } from './editorDesktop.ts';

const session = desktopSessionForFile();

// The one top-level window of 1440 × 900 on the Xvfb screen: its X id and title.
function mainWindow(): { id: string; title: string } {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { env: session.env, encoding: 'utf8' });
  const lines = tree.split('\n').filter((l) => / 1440x900\+/.test(l) && l.includes('("orivex-studio"'));
  expect(lines, tree).toHaveLength(1);
  const match = /^\s*(0x[0-9a-f]+) "(.*)": \(/.exec(lines[0]);
  expect(match, lines[0]).not.toBeNull();
  return { id: match![1], title: match![2] };
}

/** Polls until the condition holds; the limit only catches a hang. */
async function waitFor(condition: () => boolean | Promise<boolean>, what = 'condition'): Promise<void> {
  const end = Date.now() + 30_000;
  while (Date.now() < end) {
    // A page that is still loading may fail the probe, and so may xwininfo while a window it lists
    // is going away: try again.
    if (await Promise.resolve().then(condition).catch(() => false)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// A tiny PNG (2 × 1 pixels) to prove the web view can show pictures from a project folder.
const PNG_2x1 = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAEUlEQVR4nGP4z8DwHwyBDAYARvQF+6YxhOUAAAAASUVORK5CYII=',
  'base64',
);

describe('the studio window', () => {
  it('opens the main window with its title, size and minimum size, and shows the start page', async () => {
    const rect = (await session.request('GET', '/window/rect')) as { width: number; height: number };
    expect({ width: rect.width, height: rect.height }).toEqual({ width: 1440, height: 900 });

    // The shell titles the window "Orivex Studio"; the editor may already have put its tour name in front.
    const main = mainWindow();
    expect(main.title === 'Orivex Studio' || main.title.endsWith(' - Orivex Studio'), main.title).toBe(true);
    const hints = execFileSync('xprop', ['-id', main.id, 'WM_NORMAL_HINTS', 'WM_WINDOW_ROLE'], {
      env: session.env,
      encoding: 'utf8',
    });
    expect(hints).toContain('program specified minimum size: 1024 by 720');
    expect(hints).toContain('WM_WINDOW_ROLE(STRING) = "main"');

    // The page can retitle the window through the bridge (again, should the starting editor retitle it too).
    let retitled = '';
    for (let attempt = 0; attempt < 5 && retitled !== 'Bridge title check'; attempt++) {
      await session.run("await window.orivexHost.window.setTitle('Bridge title check');");
      for (let i = 0; i < 10 && retitled !== 'Bridge title check'; i++) {
        await new Promise((r) => setTimeout(r, 100));
        retitled = mainWindow().title;
      }
    }
    expect(retitled).toBe('Bridge title check');

    const page = await session.execute<{ origin: string; type: string }>(
      'return { origin: location.origin, type: document.contentType };',
    );
    expect(page).toEqual({ origin: 'orivex://app', type: 'text/html' });

    const shot = (await session.request('GET', '/screenshot')) as string;
    mkdirSync(join(repoRoot, 'e2e', 'screenshots'), { recursive: true });
    writeFileSync(join(repoRoot, 'e2e', 'screenshots', 'desktop-window.png'), Buffer.from(shot, 'base64'));
  });

  it('serves the embedded files with their content type under the application origin', async () => {
    const served = await session.run<{ status: number; type: string | null; fallback: string | null }>(`
      const page = await fetch('/index.html');
      const route = await fetch('/some/editor/route');
      return { status: page.status, type: page.headers.get('content-type'), fallback: route.headers.get('content-type') };
    `);
    expect(served).toEqual({ status: 200, type: 'text/html; charset=utf-8', fallback: 'text/html; charset=utf-8' });
  });

  it('injects window.orivexHost before the page runs and routes calls to the command table', async () => {
    const shape = await session.execute<{ keys: string[]; frozen: boolean; started: boolean }>(`
      return { keys: Object.keys(window.orivexHost), frozen: Object.isFrozen(window.orivexHost),
               started: typeof window.orivexHost.invoke === 'function' };
    `);
    expect(shape.keys).toEqual(['invoke', 'importFile', 'importPicked', 'discardImported', 'dialog', 'process', 'window', 'convertFileSrc', 'credentials', 'updater']);
    expect(shape.frozen).toBe(true);

    const calls = await session.run<{ info: unknown; refusal: unknown; badArgs: unknown }>(`
      const host = window.orivexHost;
      const refusalOf = (promise) => promise.then(() => 'resolved', (reason) => reason);
      return {
        info: await host.invoke('get_app_info'),
        refusal: await refusalOf(host.invoke('no_such_command', {})),
        badArgs: await refusalOf(host.invoke('create_project_folder', { name: 42 })),
      };
    `);
    expect(calls.info).toEqual({ name: 'Orivex Studio', version: '1.3.4', platform: 'linux' });
    expect(calls.refusal).toBe('Unknown command: no_such_command');
    expect(typeof calls.badArgs).toBe('string');
    expect(calls.badArgs).toContain('create_project_folder');
  });

  it('refuses navigation to another origin and new windows', async () => {
    let hits = 0;
    const server: Server = createServer((_request, response) => {
      hits++;
      response.end('<p>elsewhere</p>');
    });
    await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
    const address = server.address();
    const elsewhere = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}/`;
    try {
      const opened = await session.execute<boolean>(
        'const other = window.open(arguments[0]); location.href = arguments[0]; return other === null;',
        elsewhere,
      );
      expect(opened).toBe(true);
      await session.execute('const a = document.createElement("a"); a.href = "file:///etc/passwd"; document.body.append(a); a.click(); a.remove();');
      // Give a permitted navigation ample time to start; a refused one never does.
      for (let i = 0; i < 20; i++) {
        await new Promise((r) => setTimeout(r, 100));
        expect(((await session.request('GET', '/url')) as string).startsWith('orivex://app/')).toBe(true);
      }
      expect(hits).toBe(0);
      expect(await session.execute('return typeof window.orivexHost;')).toBe('object');
    } finally {
      server.close();
    }
  });

  it('converts project file paths to addresses it serves, and refuses files outside readable folders', async () => {
    const projectFile = await session.run<string>(
      "return window.orivexHost.invoke('create_project_folder', { name: 'Bridge Test' });",
    );
    // Saving the project makes its folder readable for the rest of the run.
    await session.run(
      "return window.orivexHost.invoke('save_project_file', { request: { path: arguments[0], contents: '{}' } });",
      projectFile,
    );
    const projectDir = projectFile.slice(0, projectFile.lastIndexOf('/'));
    mkdirSync(join(projectDir, 'assets'), { recursive: true });
    writeFileSync(join(projectDir, 'assets', 'note one.txt'), 'inside the project');
    writeFileSync(join(projectDir, 'assets', 'pixel.png'), PNG_2x1);
    const outside = join(session.home, 'outside');
    mkdirSync(outside);
    writeFileSync(join(outside, 'secret.txt'), 'outside');
    symlinkSync(join(outside, 'secret.txt'), join(projectDir, 'assets', 'escape.txt'));

    const results = await session.run<Record<string, { status: number; type?: string | null; body?: string }>>(
      `
      const [projectDir, outside] = args;
      const host = window.orivexHost;
      const load = async (path) => {
        try {
          const response = await fetch(host.convertFileSrc(path));
          return { status: response.status, type: response.headers.get('content-type'), body: await response.text() };
        } catch (error) {
          return { status: -1, body: String(error) };
        }
      };
      const picture = new Image();
      picture.src = host.convertFileSrc(projectDir + '/assets/pixel.png');
      await picture.decode();
      const part = await fetch(host.convertFileSrc(projectDir + '/assets/note one.txt'), { headers: { Range: 'bytes=2-5' } });
      return {
        range: { status: part.status, type: part.headers.get('content-range'), body: await part.text() },
        inside: await load(projectDir + '/assets/note one.txt'),
        image: { status: picture.naturalWidth * 100 + picture.naturalHeight },
        outside: await load(outside + '/secret.txt'),
        escape: await load(projectDir + '/assets/escape.txt'),
        dotdot: await load(projectDir + '/../../outside/secret.txt'),
        missing: await load(projectDir + '/assets/missing.txt'),
      };
    `,
      projectDir,
      outside,
    );
    expect(results.inside).toEqual({ status: 200, type: 'text/plain; charset=utf-8', body: 'inside the project' });
    expect(results.image.status).toBe(201); // 2 × 1 pixels
    expect(results.range).toEqual({ status: 206, type: 'bytes 2-5/18', body: 'side' }); // media seek to the middle
    for (const refused of ['outside', 'escape', 'dotdot', 'missing']) {
      expect(results[refused].status, refused).toBe(403);
      expect(results[refused].body, refused).not.toBe('outside');
    }
  });

  it('keeps secrets in the credential store and nowhere in plain text', async () => {
    const secret = 'owner-key-7f3a9c-secret-✓';
    const trip = await session.run<{ stored: unknown; after: unknown; absent: unknown }>(
      `
      const store = window.orivexHost.credentials;
      await store.set('orivex-e2e', 'tour-owner', args[0]);
      const stored = await store.get('orivex-e2e', 'tour-owner');
      await store.delete('orivex-e2e', 'tour-owner');
      await store.set('orivex-e2e', 'kept', args[0]);
      return { stored, after: await store.get('orivex-e2e', 'tour-owner'), absent: await store.get('orivex-e2e', 'nobody') };
    `,
      secret,
    );
    expect(trip).toEqual({ stored: secret, after: null, absent: null });

    // The kept secret lies in the keyring, encrypted: no file below the test's home holds it in clear.
    const files: string[] = [];
    const walk = (dir: string): void => {
      for (const name of readdirSync(dir)) {
        const path = join(dir, name);
        const info = statSync(path, { throwIfNoEntry: false });
        if (info?.isDirectory()) walk(path);
        else if (info?.isFile()) files.push(path);
      }
    };
    walk(session.home);
    expect(files.some((f) => f.includes('keyrings'))).toBe(true);
    for (const file of files) expect(readFileSync(file).includes(Buffer.from('owner-key-7f3a9c')), file).toBe(false);
  });

  it('gives the editor a content security policy: scripts of frames it did not load never run', async () => {
    const policy = await session.run<string | null>(
      "return (await fetch('/index.html')).headers.get('content-security-policy');",
    );
    expect(policy).toContain("default-src 'none'");
    expect(policy).toContain("script-src 'self';");
    expect(policy).toContain("img-src 'self' orivex-file: blob: data:;");

    // An inline script in a frame the page made would otherwise reach the page's bridge as its parent.
    const ran = await session.run<{ frame: boolean; inline: boolean; title: string }>(`
      window.frameRan = false;
      const frame = document.createElement('iframe');
      frame.srcdoc = '<script>parent.frameRan = true; parent.orivexHost.window.setTitle("pwned by a frame");<\/script>';
      const loaded = new Promise((done) => frame.addEventListener('load', done));
      document.body.append(frame);
      await loaded;
      const inline = document.createElement('script');
      inline.textContent = 'window.inlineRan = true;';
      document.head.append(inline);
      await new Promise((r) => setTimeout(r, 200));
      frame.remove();
      inline.remove();
      return { frame: window.frameRan, inline: window.inlineRan === true, title: document.title };
    `);
    expect(ran.frame).toBe(false);
    expect(ran.inline).toBe(false);
    expect(mainWindow().title).not.toContain('pwned');
  });

  it('refuses bridge calls from other frames and from documents that are not the editor', async () => {
    // What a foreign frame or document can do: post to the bridge's channel directly.
    const attack = `
      const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orivex;
      if (!channel) return { bridge: typeof window.orivexHost, channel: false, reply: null };
      const message = JSON.stringify({ service: 'window', op: 'setTitle', args: { title: 'pwned by ' + location.href } });
      const reply = await channel.postMessage(message).then((text) => JSON.parse(text), (error) => ({ thrown: String(error) }));
      return { bridge: typeof window.orivexHost, channel: true, reply };
    `;
    const refused = { ok: false, error: 'The host refused a call from outside the studio' };

    await session.run(`
      const frame = document.createElement('iframe');
      frame.id = 'foreign';
      frame.setAttribute('sandbox', 'allow-scripts');
      frame.srcdoc = '<p>a frame</p>';
      const loaded = new Promise((done) => frame.addEventListener('load', done));
      document.body.append(frame);
      await loaded;
    `);
    const frame = await session.execute('return document.getElementById("foreign");');
    await session.request('POST', '/frame', { id: frame });
    try {
      const fromFrame = await session.run<{ bridge: string; channel: boolean; reply: unknown }>(attack);
      expect(fromFrame.bridge).toBe('undefined');
      expect(fromFrame.channel).toBe(true);
      expect(fromFrame.reply).toEqual(refused);
    } finally {
      await session.request('POST', '/frame', { id: null });
      await session.execute('document.getElementById("foreign").remove();');
    }

    // A blob document of the application's own origin in the main frame gets no bridge either.
    await session.execute(
      "location.href = URL.createObjectURL(new Blob(['<!doctype html><title>blob page</title>'], { type: 'text/html' }));",
    );
    await waitFor(async () => (await session.execute<string>('return location.protocol;')) === 'blob:', 'the blob page');
    const fromBlob = await session.run<{ bridge: string; channel: boolean; reply: unknown }>(attack);
    expect(fromBlob.bridge).toBe('undefined');
    expect(fromBlob.channel).toBe(true);
    expect(fromBlob.reply).toEqual(refused);
    expect(mainWindow().title).not.toContain('pwned');

    await session.request('POST', '/url', { url: 'orivex://app/index.html' });
    await session.waitForStartPage();
    expect(await session.run<string>("return (await window.orivexHost.invoke('get_app_info')).name;")).toBe('Orivex Studio');
  });

  // The chooser opens in the studio's working folder; the author types only a folder name.
  it.each([
    { typed: `orivexnewfolder${process.pid}`, what: 'a new folder, created' },
    { typed: 'e2e', what: 'an existing folder, taken as it is' },
  ])('the folder chooser takes the typed name of $what', async ({ typed }) => {
    const existed = existsSync(join(process.cwd(), typed));
    await session.execute(
      "window.chosenFolder = 'pending'; window.orivexHost.dialog.openFolder({ title: 'Choose the export folder' }).then((p) => { window.chosenFolder = p; });",
    );
    let dialog: string | undefined;
    await waitFor(() => {
      const tree = execFileSync('xwininfo', ['-root', '-tree'], { env: session.env, encoding: 'utf8' });
      dialog = /^\s*(0x[0-9a-f]+) "Choose the export folder"/m.exec(tree)?.[1];
      return dialog !== undefined;
    }, 'the folder chooser');
    await typeIntoWindow(String(session.env.DISPLAY), dialog!, typed);
    await waitFor(async () => (await session.execute<string>('return window.chosenFolder;')) !== 'pending', 'the chosen folder');
    const chosen = await session.execute<string | null>('return window.chosenFolder;');
    const expected = join(process.cwd(), typed);
    if (chosen === expected) expect(statSync(chosen).isDirectory()).toBe(true);
    if (!existed) rmSync(expected, { recursive: true, force: true });
    expect(chosen).toBe(expected);
  });

  // Last: it ends the program. The editor holds close requests: with unsaved changes it asks first, and
  // the window stays open. A page without a bridge holds nothing, so the close button closes.
  it('hands the close request to the page while it holds it, and closes once no page holds it', async () => {
    await waitFor(
      async () => (await session.execute<string>('return document.documentElement.dataset.editorReady;')) === 'true',
      'the editor',
    );
    await session.execute("const e = window.__orivexEditor; e.commit({ ...e.getState().document, name: 'Close test' });");
    await waitFor(
      async () => (await session.execute<string>('return document.querySelector(\'[data-testid="document-title"]\').textContent;')).endsWith('*'),
      'unsaved changes',
    );
    await session.run(`
      window.closeAsked = 0;
      window.orivexHost.window.onCloseRequested(() => { window.closeAsked += 1; });
      await window.orivexHost.invoke('get_app_info'); // the hold has reached the host
    `);
    const { id } = mainWindow();
    execFileSync('python3', [join(repoRoot, 'e2e', 'x11_close_request.py'), id], { env: session.env });
    await waitFor(async () => (await session.execute<number>('return window.closeAsked;')) === 1, 'the close request');
    await waitFor(
      async () => (await session.execute<string>('return document.body.textContent;')).includes('Save changes before closing?'),
      'the editor asking',
    );
    expect(mainWindow().id).toBe(id); // still open: the page decides

    // A new document starts without close handlers.
    await session.execute(
      "location.href = URL.createObjectURL(new Blob(['<!doctype html><title>close test</title>'], { type: 'text/html' }));",
    );
    await waitFor(async () => (await session.execute<string>('return document.title;')) === 'close test', 'the blank page');
    execFileSync('python3', [join(repoRoot, 'e2e', 'x11_close_request.py'), id], { env: session.env });
    await waitFor(() => !execFileSync('xwininfo', ['-root', '-tree'], { env: session.env, encoding: 'utf8' }).includes(id));
  });
});
