import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createTourDocument, serializeTourDocument } from '../model.ts';
import type { TourDocument } from '../model.ts';
import { EditorSession } from './session.ts';
import { fakeHost, MemoryStorage } from './testHost.ts';
import type { FakeHost } from './testHost.ts';
import { recoveryPathFor, snapshotIsNewer } from '../persistence/recovery.ts';
import { suggestProjectName } from './names.ts';
import { failureMessage } from '../platform/failures.ts';
import { isDangerMessage, isToastMessage, toastLifetime } from '../state/status.ts';
import { attachAssetFiles } from '../persistence/documentText.ts';
import { AI_KEY_SERVICE, ownerKeyService } from './secrets.ts';
import { buildExport } from '../export/workflow.ts';
import { defaultExportOptions } from '../export/options.ts';
import { changedSincePublishing } from '../publish/record.ts';
import { BROWSER_PROJECT_KEY, BROWSER_RECOVERY_PREFIX, SAMPLE_PROJECT_PATH } from '../constants.ts';

/** Waits until the session asks a question (or fails after a while). */
async function nextDialog(session: EditorSession) {
  for (let i = 0; i < 200 && !session.dialogs.current; i += 1) await new Promise((r) => setTimeout(r, 0));
  const current = session.dialogs.current;
  if (!current) throw new Error('No dialog was opened');
  return current;
}

function projectText(name: string, updatedAt: string, extra: Partial<TourDocument> = {}): string {
  return serializeTourDocument({ ...createTourDocument(name), updatedAt, ...extra });
}

describe('recovery snapshot names', () => {
  it.each([
    ['/p/Tour/project.json', '/p/Tour/project.recovery.json'],
    ['C:\\Projects\\Tour\\project.JSON', 'C:\\Projects\\Tour\\project.recovery.json'],
    ['/p/Tour/project.recovery.json', null],
    ['/p/Tour/project.txt', null],
    [SAMPLE_PROJECT_PATH, null],
    ['', null],
  ])('%s → %s', (path, expected) => {
    expect(recoveryPathFor(path)).toBe(expected);
  });

  it('compares snapshot times as text', () => {
    expect(snapshotIsNewer('2026-07-16T10:00:00.001Z', '2026-07-16T10:00:00.000Z')).toBe(true);
    expect(snapshotIsNewer('2026-07-16T10:00:00.000Z', '2026-07-16T10:00:00.000Z')).toBe(false);
  });
});

describe('status rules', () => {
  it.each([
    ['Saved to /p/project.json', true, false],
    ['Saving project...', false, false],
    ['Unsaved changes', false, false],
    ['Updated start scene', false, false],
    ['Save failed', true, true],
    ['Could not open project file', true, true],
    ['Filesystem error: disk full', true, true],
    ['Cannot do that', true, true],
  ])('%s', (message, toast, danger) => {
    expect(isToastMessage(message)).toBe(toast);
    expect(isDangerMessage(message)).toBe(danger);
    expect(toastLifetime(message)).toBe(danger ? 6000 : 3200);
  });

  it('uses the text of errors, and of host refusals only when asked', () => {
    expect(failureMessage(new Error('Export cancelled'), 'Package save failed')).toBe('Export cancelled');
    expect(failureMessage('Filesystem error: denied', 'Package save failed')).toBe('Package save failed');
    expect(failureMessage('Filesystem error: denied', 'Save failed', true)).toBe('Filesystem error: denied');
  });
});

describe('suggested project names', () => {
  it.each([
    [[], 'Untitled VR Tour'],
    [['Untitled VR Tour'], 'Untitled VR Tour 2'],
    [['Untitled VR Tour', 'Untitled VR Tour 2', 'Untitled VR Tour 4'], 'Untitled VR Tour 3'],
  ])('%j → %s', (names, expected) => {
    expect(suggestProjectName(names)).toBe(expected);
  });
});

describe('asset files of a loaded project', () => {
  it('joins relative paths with the separator of the project path', () => {
    const doc = { ...createTourDocument('A'), assets: [{ id: 'a', name: 'a', kind: 'panorama' as const, relativePath: 'assets/a b.jpg' }] };
    const linux = attachAssetFiles(doc, '/home/x/Tour/project.json', (p) => `url:${p}`);
    expect(linux.assets[0]).toMatchObject({ filePath: '/home/x/Tour/assets/a b.jpg', objectUrl: 'url:/home/x/Tour/assets/a b.jpg' });
    const windows = attachAssetFiles(doc, 'C:\\Docs\\Tour\\project.json', null);
    expect(windows.assets[0].filePath).toBe('C:\\Docs\\Tour\\assets\\a b.jpg');
  });
});

describe('editor session with the host', () => {
  let host: FakeHost;
  let session: EditorSession;
  const root = '/home/author/Documents/Orivex Studio/Projects';

  beforeEach(() => {
    host = fakeHost();
    session = new EditorSession({ host, storage: new MemoryStorage(), exitDelayMs: 0 });
  });
  afterEach(() => session.dispose());

  it('starts with the sample and resumes the newest project', async () => {
    expect(session.getState().projectPath).toBe(SAMPLE_PROJECT_PATH);
    host.files.set(`${root}/Old/project.json`, projectText('Old', '2026-01-01T00:00:00.000Z'));
    host.files.set(`${root}/New/project.json`, projectText('New', '2026-02-01T00:00:00.000Z'));
    await session.files.start();
    const state = session.getState();
    expect(state.document.name).toBe('New');
    expect(state.projectPath).toBe(`${root}/New/project.json`);
    expect(state.status).toBe('Resumed New');
    expect(state.dirty).toBe(false);
  });

  it('keeps the sample when the newest project cannot be read', async () => {
    host.files.set(`${root}/Bad/project.json`, '{ not json');
    await session.files.start();
    expect(session.getState().document.id).toBe('sample-showcase-tour');
    expect(session.getState().projects).toHaveLength(1);
  });

  it('creates a new project, refusing a name that exists and taking the suggestion for an empty one', async () => {
    host.files.set(`${root}/Untitled VR Tour/project.json`, projectText('Untitled VR Tour', '2026-01-01T00:00:00.000Z'));
    await session.files.refreshProjects();
    const pending = session.files.newProject();
    const dialog = await nextDialog(session);
    expect(dialog.title).toBe('New project');
    expect(dialog.prompt?.suggestion).toBe('Untitled VR Tour 2');
    expect(dialog.prompt?.problem?.('Untitled VR Tour')).toBe('A project with this name already exists');
    session.dialogs.answer({ id: 'confirm', value: '   ' });
    await pending;
    const path = `${root}/Untitled VR Tour 2/project.json`;
    expect(session.getState().projectPath).toBe(path);
    expect(JSON.parse(host.files.get(path)!).name).toBe('Untitled VR Tour 2');
    expect(session.getState().status).toBe('New project created');
  });

  it('saves, marks clean and deletes the snapshot; a failed save keeps both', async () => {
    const path = `${root}/Tour/project.json`;
    host.files.set(path, projectText('Tour', '2026-01-01T00:00:00.000Z'));
    await session.files.start();
    session.commit({ ...session.getState().document, name: 'Tour 2' });
    await session.files.writeSnapshot();
    expect(host.files.has(`${root}/Tour/project.recovery.json`)).toBe(true);

    host.failing.set('save_project_file', 'Filesystem error: disk full');
    expect(await session.files.save()).toBe(false);
    expect(session.getState().status).toBe('Filesystem error: disk full');
    expect(session.getState().dirty).toBe(true);
    expect(host.files.has(`${root}/Tour/project.recovery.json`)).toBe(true);

    host.failing.clear();
    expect(await session.files.save()).toBe(true);
    expect(session.getState().dirty).toBe(false);
    expect(session.getState().status).toBe(`Saved to ${path}`);
    expect(JSON.parse(host.files.get(path)!).name).toBe('Tour 2');
    expect(host.files.has(`${root}/Tour/project.recovery.json`)).toBe(false);
  });

  it('an edit made while the file is written stays in the document and keeps it unsaved', async () => {
    const path = `${root}/Tour/project.json`;
    host.files.set(path, projectText('Tour', '2026-01-01T00:00:00.000Z'));
    await session.files.start();
    session.commit({ ...session.getState().document, name: 'Written' });
    const release = host.hold('save_project_file');
    const saving = session.files.save();
    while (!host.calls.some((c) => c.command === 'save_project_file')) await new Promise((r) => setTimeout(r, 0));
    session.commit({ ...session.getState().document, name: 'Typed meanwhile' });
    release();
    expect(await saving).toBe(true);
    expect(JSON.parse(host.files.get(path)!).name).toBe('Written');
    expect(session.getState().document.name).toBe('Typed meanwhile');
    expect(session.getState().dirty).toBe(true);
    expect(await session.files.save()).toBe(true);
    expect(JSON.parse(host.files.get(path)!).name).toBe('Typed meanwhile');
    expect(session.getState().dirty).toBe(false);
  });

  it('opening another project clears the undo and the redo history', async () => {
    const first = `${root}/First/project.json`;
    const second = `${root}/Second/project.json`;
    host.files.set(first, projectText('First', '2026-02-01T00:00:00.000Z'));
    host.files.set(second, projectText('Second', '2026-01-01T00:00:00.000Z'));
    await session.files.start();
    session.commit({ ...session.getState().document, name: 'First A' }, 'Added Scene 1');
    session.commit({ ...session.getState().document, name: 'First B' }, 'Added Scene 2');
    session.undo();
    expect(session.getState()).toMatchObject({ canUndo: true, canRedo: true });
    const opening = session.files.openProject(second);
    expect((await nextDialog(session)).title).toBe('Unsaved changes');
    session.dialogs.answer({ id: 'continue' });
    await opening;
    expect(session.getState()).toMatchObject({ canUndo: false, canRedo: false, dirty: false });
    session.undo();
    session.redo();
    expect(session.getState().document.name).toBe('Second');
  });

  it('an "Updated" commit right after a structural one is undone on its own', () => {
    const start = session.getState().document;
    session.commit({ ...start, name: 'Structural' }, 'Added Scene 3');
    session.commit({ ...session.getState().document, name: 'Typed' }, 'Updated hotspot');
    session.undo();
    expect(session.getState().document.name).toBe('Structural');
    session.undo();
    expect(session.getState().document.name).toBe(start.name);
  });

  it('turning the view is heard only by readers of the camera, not by the page', () => {
    let page = 0;
    let camera = 0;
    session.subscribe(() => (page += 1));
    session.camera.subscribe(() => (camera += 1));
    const before = session.getState();
    session.setCamera({ yaw: 40, pitch: -5, fov: 70 });
    session.setCamera({ yaw: 41, pitch: -5, fov: 70 });
    expect(camera).toBe(2);
    expect(page).toBe(0);
    expect(session.getState()).toBe(before);
    expect(session.camera.get()).toEqual({ yaw: 41, pitch: -5, fov: 70 });
  });

  it('saving the sample makes a new managed project instead of writing to the sample path', async () => {
    session.commit({ ...session.getState().document, name: 'My Showcase' });
    expect(await session.files.save()).toBe(true);
    const path = `${root}/My Showcase/project.json`;
    expect(session.getState().projectPath).toBe(path);
    const saved = JSON.parse(host.files.get(path)!);
    expect(saved.name).toBe('My Showcase');
    expect(saved.id).not.toBe('sample-showcase-tour');
    expect(host.calls.some((c) => c.command === 'save_project_file' && (c.args.request as { path: string }).path === SAMPLE_PROJECT_PATH)).toBe(false);
  });

  it('offers a newer snapshot and restores it; a stale one is deleted without asking', async () => {
    const path = `${root}/Tour/project.json`;
    const recovery = `${root}/Tour/project.recovery.json`;
    host.files.set(path, projectText('Tour', '2026-01-01T00:00:00.000Z'));
    host.files.set(recovery, projectText('Tour edited', '2026-01-02T00:00:00.000Z'));
    const started = session.files.start();
    const dialog = await nextDialog(session);
    expect(dialog.title).toBe('Recover unsaved changes?');
    expect(dialog.message).toContain('changes to "Tour" were saved');
    session.dialogs.answer({ id: 'restore' });
    await started;
    expect(session.getState().document.name).toBe('Tour edited');
    expect(session.getState().dirty).toBe(true);
    expect(session.getState().projectPath).toBe(path);
    expect(session.getState().status).toBe('Restored unsaved changes - save to keep them');

    host.files.set(recovery, projectText('Old edit', '2025-12-31T00:00:00.000Z'));
    await session.files.recoveryCheck(path, JSON.parse(host.files.get(path)!));
    expect(session.dialogs.current).toBeNull();
    expect(host.files.has(recovery)).toBe(false);
  });

  it('deleting the open project leaves an empty untitled tour on the sample path', async () => {
    const path = `${root}/Tour/project.json`;
    host.files.set(path, projectText('Tour', '2026-01-01T00:00:00.000Z'));
    await session.files.start();
    const pending = session.files.deleteProject(session.getState().projects[0]);
    const dialog = await nextDialog(session);
    expect(dialog.message).toBe('Delete "Tour" and all its 0 scenes? This removes the project folder from disk and cannot be undone.');
    session.dialogs.answer({ id: 'confirm' });
    await pending;
    expect(session.getState().document.name).toBe('Untitled VR Tour');
    expect(session.getState().projectPath).toBe(SAMPLE_PROJECT_PATH);
    expect(session.getState().projects).toHaveLength(0);
    expect(session.getState().status).toBe('Deleted Tour');
  });

  it('moves secrets of a loaded file into the credential store and rewrites the file without them', async () => {
    const path = `${root}/Secret/project.json`;
    const doc = createTourDocument('Secret');
    const text = JSON.stringify({ ...doc, aiBot: { ...doc.aiBot, apiKey: 'sk-live-123' }, publish: { server: 'https://t', tourId: 't1', ownerKey: 'owner-9' } }, null, 2);
    host.files.set(path, text);
    const { document: loaded } = await session.files.loadProjectFile(path);
    expect(loaded.aiBot.apiKey).toBe('');
    expect(loaded.publish).not.toHaveProperty('ownerKey');
    expect(host.secrets.get(`${AI_KEY_SERVICE}|${doc.id}`)).toBe('sk-live-123');
    expect([...host.secrets.values()]).toContain('owner-9');
    expect(host.files.get(path)).not.toContain('sk-live-123');
    expect(host.files.get(path)).not.toContain('owner-9');
  });

  it("closing with unsaved changes: Cancel stays, Don't save deletes the snapshot and exits", async () => {
    const path = `${root}/Tour/project.json`;
    host.files.set(path, projectText('Tour', '2026-01-01T00:00:00.000Z'));
    await session.files.start();
    await session.files.handleCloseRequest();
    expect(host.closed).toBe(1);

    session.commit({ ...session.getState().document, name: 'Changed' });
    await session.files.writeSnapshot();
    let pending = session.files.handleCloseRequest();
    let dialog = await nextDialog(session);
    await session.files.handleCloseRequest();
    expect(dialog.focusId).toBe('cancel');
    expect(dialog.buttons.map((b) => b.label)).toEqual(['Cancel', "Don't save", 'Save and close']);
    session.dialogs.cancel();
    await pending;
    expect(session.dialogs.current).toBeNull();
    expect(host.exits).toEqual([]);

    pending = session.files.handleCloseRequest();
    dialog = await nextDialog(session);
    session.dialogs.answer({ id: 'discard' });
    await pending;
    expect(host.exits).toEqual([0]);
    expect(host.files.has(`${root}/Tour/project.recovery.json`)).toBe(false);
  });
});

describe('installing an update', () => {
  // The host rejects with its reason as plain text; an Error carries it as its message.
  it.each([
    ['the host reason', 'Could not download https://example.invalid/app: Could not resolve host', 'Update failed: Could not download https://example.invalid/app: Could not resolve host'],
    ['an error object', new Error('The update is signed for another platform'), 'The update is signed for another platform'],
    ['an empty reason', '  ', 'Update failed'],
    ['no reason', undefined, 'Update failed'],
  ])('a failed download shows %s and offers the update again', async (_name, reason, status) => {
    const host = fakeHost();
    host.updater = {
      check: async () => ({ version: '1.4.0', notes: 'Faster export' }),
      downloadAndInstall: async () => {
        throw reason;
      },
    };
    const session = new EditorSession({ host, storage: new MemoryStorage(), exitDelayMs: 0 });
    await session.updates!.check();
    expect(session.getState().update?.version).toBe('1.4.0');
    await session.updates!.install();
    expect(session.getState().status).toBe(status);
    expect(session.getState().installingUpdate).toBe(false);
    expect(host.exits).toEqual([]);
    session.dispose();
  });
});

describe('Save and close', () => {
  it('saves then exits; a failed save keeps the latest edit in the snapshot and still exits', async () => {
    const host = fakeHost();
    const session = new EditorSession({ host, storage: new MemoryStorage(), exitDelayMs: 0 });
    const path = `${host.projectsRoot}/Tour/project.json`;
    session.openDocument(createTourDocument('Tour'), path);
    session.commit({ ...session.getState().document, name: 'Saved on close' });
    let pending = session.files.handleCloseRequest();
    await nextDialog(session);
    session.dialogs.answer({ id: 'save' });
    await pending;
    expect(JSON.parse(host.files.get(path)!).name).toBe('Saved on close');
    expect(host.exits).toEqual([0]);

    session.commit({ ...session.getState().document, name: 'Not saved' });
    host.readOnlyPaths.add(path);
    pending = session.files.handleCloseRequest();
    await nextDialog(session);
    session.dialogs.answer({ id: 'save' });
    await pending;
    expect(session.getState().status).toBe('Filesystem error: read-only');
    expect(JSON.parse(host.files.get(`${host.projectsRoot}/Tour/project.recovery.json`)!).name).toBe('Not saved');
    expect(host.exits).toEqual([0, 0]);
    session.dispose();
  });
});

describe('recovery snapshot timing', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('postpones the snapshot while the author keeps editing and writes it two seconds after the last change', async () => {
    const host = fakeHost();
    const session = new EditorSession({ host, storage: new MemoryStorage() });
    const path = `${host.projectsRoot}/Tour/project.json`;
    session.openDocument(createTourDocument('Tour'), path);
    const recovery = `${host.projectsRoot}/Tour/project.recovery.json`;
    for (let i = 0; i < 5; i += 1) {
      session.commit({ ...session.getState().document, name: `Tour ${i}` });
      await vi.advanceTimersByTimeAsync(1000);
      expect(host.files.has(recovery)).toBe(false);
    }
    await vi.advanceTimersByTimeAsync(1000);
    expect(JSON.parse(host.files.get(recovery)!).name).toBe('Tour 4');
    session.dispose();
  });

  it('never writes a snapshot for the sample', async () => {
    const host = fakeHost();
    const session = new EditorSession({ host, storage: new MemoryStorage() });
    session.commit({ ...session.getState().document, name: 'Edited sample' });
    await vi.advanceTimersByTimeAsync(5000);
    expect(host.calls.filter((c) => c.command === 'save_project_file')).toHaveLength(0);
    session.dispose();
  });

  it('shows at most three toasts, newest first, and a repeated message once', () => {
    const session = new EditorSession({ host: null, storage: new MemoryStorage() });
    for (const text of ['Deleted A', 'Deleted B', 'Added stop 1 to the guided tour', 'Added stop 1 to the guided tour - captions and order are in Settings > Guided tour', 'Deleted C', 'Deleted C']) {
      session.setStatus(text);
    }
    expect(session.getState().toasts.map((t) => t.text)).toEqual(['Deleted C', 'Added stop 1 to the guided tour - captions and order are in Settings > Guided tour', 'Deleted B']);
    session.dispose();
  });

  it('toasts disappear after their lifetime', async () => {
    const session = new EditorSession({ host: null, storage: new MemoryStorage() });
    session.setStatus('Demo project loaded');
    session.setStatus('Save failed');
    // Newest first.
    expect(session.getState().toasts.map((t) => t.danger)).toEqual([true, false]);
    await vi.advanceTimersByTimeAsync(3200);
    expect(session.getState().toasts.map((t) => t.text)).toEqual(['Save failed']);
    await vi.advanceTimersByTimeAsync(2800);
    expect(session.getState().toasts).toEqual([]);
  });
});

describe('editor session in a plain browser', () => {
  it('a closed save picker cancels the save and keeps the changes unsaved', async () => {
    const session = new EditorSession({
      host: null,
      storage: new MemoryStorage(),
      offerFile: async () => {
        throw new DOMException('The user aborted a request.', 'AbortError');
      },
    });
    session.commit({ ...session.getState().document, name: 'Kept' });
    expect(await session.files.save()).toBe(false);
    expect(session.getState().status).toBe('Save cancelled');
    expect(session.getState().dirty).toBe(true);
    session.dispose();
  });

  it('saving right after publishing keeps the publication up to date; an edit does not', async () => {
    const session = new EditorSession({ host: null, storage: new MemoryStorage(), offerFile: async () => undefined });
    session.openDocument({ ...createTourDocument('Tour'), updatedAt: '2026-03-01T10:00:00.000Z' }, 'tour.json');
    session.files.setPublishRecord({ server: 'https://tours.example', tourId: 't1', publishedFrom: '2026-03-01T10:00:00.000Z' });
    expect(await session.files.save()).toBe(true);
    const saved = session.getState().document;
    expect(saved.updatedAt).not.toBe('2026-03-01T10:00:00.000Z');
    expect(changedSincePublishing(saved.publish!, saved)).toBe(false);
    session.commit({ ...saved, name: 'Tour edited' });
    expect(await session.files.save()).toBe(true);
    expect(changedSincePublishing(session.getState().document.publish!, session.getState().document)).toBe(true);
    session.dispose();
  });

  it('saves to local storage and a download, resumes it on the next start and keeps snapshots in storage', async () => {
    vi.useFakeTimers();
    const storage = new MemoryStorage();
    const offered: string[] = [];
    const session = new EditorSession({ host: null, storage, offerFile: async (name) => void offered.push(name) });
    session.openDocument(createTourDocument('Été 2025 — Lobby'), SAMPLE_PROJECT_PATH);
    session.commit({ ...session.getState().document, assets: [{ id: 'a', name: 'a.jpg', kind: 'image', relativePath: 'assets/a.jpg', dataUrl: 'data:image/jpeg;base64,AAAA', objectUrl: 'blob:x' }] });
    expect(await session.files.save()).toBe(true);
    expect(offered).toEqual(['t-2025-lobby.json']);
    expect(session.getState().projectPath).toBe('t-2025-lobby.json');
    expect(session.getState().status).toBe('Saved local file t-2025-lobby.json');
    const stored = JSON.parse(storage.getItem(BROWSER_PROJECT_KEY)!);
    expect(stored.assets[0]).toEqual({ id: 'a', name: 'a.jpg', kind: 'image', relativePath: 'assets/a.jpg', dataUrl: 'data:image/jpeg;base64,AAAA' });

    await vi.advanceTimersByTimeAsync(10);
    session.commit({ ...session.getState().document, name: 'Lobby edited' });
    await vi.advanceTimersByTimeAsync(2000);
    expect(JSON.parse(storage.getItem(`${BROWSER_RECOVERY_PREFIX}t-2025-lobby.json`)!).name).toBe('Lobby edited');
    vi.useRealTimers();

    const next = new EditorSession({ host: null, storage });
    const started = next.files.start();
    const dialog = await nextDialog(next);
    expect(dialog.title).toBe('Recover unsaved changes?');
    next.dialogs.answer({ id: 'discard' });
    await started;
    expect(next.getState().document.name).toBe('Été 2025 — Lobby');
    expect(next.getState().status).toBe('Resumed Été 2025 — Lobby');
    expect(storage.getItem(`${BROWSER_RECOVERY_PREFIX}t-2025-lobby.json`)).toBeNull();
    session.dispose();
    next.dispose();
  });
});

describe('answering "Recover unsaved changes?"', () => {
  const root = '/home/author/Documents/Orivex Studio/Projects';
  const path = `${root}/Tour/project.json`;
  const recovery = `${root}/Tour/project.recovery.json`;

  // Escape and a click beside the dialog both answer with the dialog's cancel answer.
  it.each([
    ['Escape or a click beside it', (s: EditorSession) => s.dialogs.cancel(), 'Tour', true],
    ['Discard', (s: EditorSession) => s.dialogs.answer({ id: 'discard' }), 'Tour', false],
    ['Restore changes', (s: EditorSession) => s.dialogs.answer({ id: 'restore' }), 'Tour edited', true],
  ])('%s', async (_way, answer, openName, snapshotKept) => {
    const host = fakeHost();
    host.files.set(path, projectText('Tour', '2026-01-01T00:00:00.000Z'));
    host.files.set(recovery, projectText('Tour edited', '2026-01-02T00:00:00.000Z'));
    const session = new EditorSession({ host, storage: new MemoryStorage() });
    const started = session.files.start();
    await nextDialog(session);
    answer(session);
    await started;
    expect(session.getState().document.name).toBe(openName);
    expect(host.files.has(recovery)).toBe(snapshotKept);
    session.dispose();

    // What was kept is offered again at the next start.
    const next = new EditorSession({ host, storage: new MemoryStorage() });
    const restarted = next.files.start();
    if (snapshotKept) {
      expect((await nextDialog(next)).title).toBe('Recover unsaved changes?');
      next.dialogs.answer({ id: 'discard' });
    }
    await restarted;
    expect(host.files.has(recovery)).toBe(false);
    next.dispose();
  });
});

describe('keys the credential store refuses', { timeout: 60_000 }, () => {
  const root = '/home/author/Documents/Orivex Studio/Projects';
  const path = `${root}/Secret/project.json`;
  const AI_NOTICE =
    "Could not store the AI assistant's API key in the system's credential store; it is kept only until Orivex Studio closes and is not written to any file.";
  const OWNER_NOTICE =
    "Could not store the publishing owner key in the system's credential store; it is kept only until Orivex Studio closes and is not written to any file.";

  it('stay in memory and out of every written file until the store accepts them; the author is told once', async () => {
    const host = fakeHost();
    host.pickedFolder = '/exports/secret';
    host.credentialsUnavailable = 'The system credential store is not available';
    const base = createTourDocument('Secret');
    const text = JSON.stringify(
      {
        ...base,
        assets: [{ id: 'pano', name: 'pano.jpg', kind: 'panorama', relativePath: 'assets/pano.jpg' }],
        scenes: [{ id: 'scene-1', name: 'Lobby', areaId: base.areas[0].id, panoramaAssetId: 'pano', hotspots: [] }],
        aiBot: { ...base.aiBot, enabled: true, apiKey: 'sk-live-123' },
        publish: { server: 'https://tours.example', tourId: 't1', ownerKey: 'owner-9' },
      },
      null,
      2,
    );
    host.files.set(path, text);
    const session = new EditorSession({ host, storage: new MemoryStorage(), exitDelayMs: 0 });
    // Every toast shown, also those gone by the time of a check.
    const shown = new Map<number, string>();
    session.subscribe(() => session.getState().toasts.forEach((t) => shown.set(t.id, t.text)));
    const notices = () => [...shown.values()].filter((t) => t === AI_NOTICE || t === OWNER_NOTICE);

    await session.files.openProject(path);
    expect(notices()).toEqual([AI_NOTICE, OWNER_NOTICE]);
    expect(host.files.get(path)).toBe(text);
    await vi.waitFor(() => expect(session.settings.validate()).toEqual([]));

    // Edits, a snapshot, two saves and an export while the store stays unavailable.
    session.commit({ ...session.getState().document, name: 'Secret 2' });
    await session.files.writeSnapshot();
    expect(await session.files.save()).toBe(true);
    session.commit({ ...session.getState().document, name: 'Secret 3' });
    expect(await session.files.save()).toBe(true);
    await buildExport(session, { ...defaultExportOptions(), optimizeImages: false, createZip: false });
    expect(session.getState().status).toMatch(/^Saved package/);
    const exported = host.calls.filter((c) => c.command === 'export_project_package');
    expect(exported).toHaveLength(1);
    const written = [...host.calls.filter((c) => c.command === 'save_project_file'), ...exported].map((c) => JSON.stringify(c.args));
    expect(written.length).toBeGreaterThan(3);
    for (const file of written) {
      expect(file).not.toContain('sk-live-123');
      expect(file).not.toContain('owner-9');
    }
    expect(notices()).toEqual([AI_NOTICE, OWNER_NOTICE]);
    expect(session.settings.validate()).toEqual([]);

    // The store comes back: the next save hands both keys over.
    host.credentialsUnavailable = null;
    session.commit({ ...session.getState().document, name: 'Secret 4' });
    expect(await session.files.save()).toBe(true);
    expect(host.secrets.get(`${AI_KEY_SERVICE}|${base.id}`)).toBe('sk-live-123');
    expect(host.secrets.get(`${ownerKeyService('https://tours.example')}|t1`)).toBe('owner-9');
    expect(host.files.get(path)).not.toContain('sk-live-123');
    session.dispose();
  });
});

describe('closing the window while an export runs', { timeout: 60_000 }, () => {
  const FINISHING = 'Finishing the running work before closing...';

  it.each([
    ['with no unsaved changes', false, null, 'close'],
    ['Save and close', true, 'save', 'exit'],
    ["Don't save", true, 'discard', 'exit'],
  ])('%s: the export finishes first', async (_case, edited, answer, ending) => {
    const host = fakeHost();
    host.pickedFolder = '/exports/tour';
    const path = `${host.projectsRoot}/Tour/project.json`;
    host.files.set(
      path,
      projectText('Tour', '2026-01-01T00:00:00.000Z', {
        assets: [{ id: 'pano', name: 'pano.jpg', kind: 'panorama', relativePath: 'assets/pano.jpg' }],
        scenes: [{ id: 'scene-1', name: 'Lobby', panoramaAssetId: 'pano', hotspots: [] }],
      }),
    );
    const session = new EditorSession({ host, storage: new MemoryStorage(), exitDelayMs: 0 });
    await session.files.openProject(path);
    if (edited) session.commit({ ...session.getState().document, name: 'Tour edited' });

    const events: string[] = [];
    const { exit } = host.process;
    host.process.exit = async (code) => {
      events.push('exit');
      await exit(code);
    };
    const { close } = host.window;
    host.window.close = async () => {
      events.push('close');
      await close();
    };
    const release = host.hold('export_project_package');
    const exporting = buildExport(session, { ...defaultExportOptions(), optimizeImages: false, createZip: false }).then(() =>
      events.push('export finished'),
    );
    await vi.waitFor(() => expect(host.calls.some((c) => c.command === 'export_project_package')).toBe(true), { timeout: 30_000 });

    const closing = session.files.handleCloseRequest();
    if (answer) {
      await nextDialog(session);
      session.dialogs.answer({ id: answer });
    }
    await vi.waitFor(() => expect(events.length > 0 || session.getState().status === FINISHING).toBe(true));
    release();
    await Promise.all([exporting, closing]);

    expect(events).toEqual(['export finished', ending]);
    const saved = JSON.parse(host.files.get(path)!);
    expect(saved.name).toBe(edited ? 'Tour edited' : 'Tour');
    if (answer === 'save') expect(session.getState().status).toBe(`Saved to ${path}`);
    session.dispose();
  });
});
