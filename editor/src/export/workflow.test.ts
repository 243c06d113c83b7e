import { afterEach, describe, expect, it, vi } from 'vitest';
import { createTourDocument, serializeTourDocument } from '../model.ts';
import type { TourDocument } from '../model.ts';
import { EditorSession } from '../session/session.ts';
import { fakeHost, MemoryStorage } from '../session/testHost.ts';
import { SAMPLE_PROJECT_PATH } from '../constants.ts';
import { defaultExportOptions } from './options.ts';
import { buildExport, previewAddress, previewInBrowser } from './workflow.ts';
import type { ExportPackageRequest } from '../platform/commands.ts';

/** A tour whose panorama is a stored file, so nothing needs painting. */
function storedTour(): TourDocument {
  const doc = createTourDocument('Plant Tour');
  return {
    ...doc,
    assets: [
      { id: 'asset-panorama-1', name: 'Lobby.jpg', kind: 'panorama', relativePath: 'assets/asset-panorama-1-Lobby.jpg', mimeType: 'image/jpeg', sizeBytes: 1000, filePath: '/p/Plant/assets/asset-panorama-1-Lobby.jpg' },
      { id: 'asset-image-unused', name: 'unused.png', kind: 'image', relativePath: 'assets/unused.png', sizeBytes: 10, filePath: '/p/Plant/assets/unused.png' },
    ],
    scenes: [{ id: 'scene-1', name: 'Lobby', areaId: doc.areas[0].id, panoramaAssetId: 'asset-panorama-1', initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots: [] }],
    settings: { startSceneId: 'scene-1' },
  };
}

describe('Build export with the host', { timeout: 60_000 }, () => {
  let session: EditorSession;
  afterEach(() => session.dispose());
  const options = { ...defaultExportOptions(), optimizeImages: false, createZip: true };

  it('saves the project, writes the package with its ZIP and marks the session clean', async () => {
    const host = fakeHost();
    host.pickedFolder = '/exports/plant';
    session = new EditorSession({ host, storage: new MemoryStorage() });
    const path = '/p/Plant/project.json';
    session.openDocument(storedTour(), path);
    session.commit({ ...session.getState().document, name: 'Plant Tour 2' });
    await buildExport(session, options);
    expect(session.getState().status).toBe('Saved package plant-tour-2.json with 1 asset file and /exports/plant.zip');
    expect(session.getState().dirty).toBe(false);
    expect(JSON.parse(host.files.get(path)!).name).toBe('Plant Tour 2');
    const request = JSON.parse(host.files.get('/exports/plant/plant-tour-2.json')!);
    expect(request.projectPath).toBe(path);
    expect(request.assets).toEqual([{ fileName: expect.stringMatching(/^asset-panorama-1-Lobby\.jpg$/), sourcePath: 'assets/asset-panorama-1-Lobby.jpg' }]);
    expect(request.playerHtml).toContain('<title>Plant Tour 2</title>');
    expect(request.createZip).toBe(true);
    expect(session.settings.onboarding().exported).toBe(true);
  });

  it('keeps the recovery snapshot of edits made while the export ran', async () => {
    const host = fakeHost();
    host.pickedFolder = '/exports/plant';
    session = new EditorSession({ host, storage: new MemoryStorage() });
    const path = '/p/Plant/project.json';
    session.openDocument(storedTour(), path);
    const release = host.hold('export_project_package');
    const exporting = buildExport(session, options);
    await vi.waitFor(() => expect(host.calls.some((c) => c.command === 'export_project_package')).toBe(true), { timeout: 30_000 });
    session.commit({ ...session.getState().document, name: 'Edited while exporting' });
    // The autosave of that edit comes while the export is still writing.
    await session.files.writeSnapshot();
    release();
    await exporting;
    expect(session.getState().status).toMatch(/^Saved package/);
    expect(session.getState().dirty).toBe(true);
    expect(JSON.parse(host.files.get('/p/Plant/project.recovery.json') ?? 'null')?.name).toBe('Edited while exporting');
  });

  it('reports a cancelled folder choice and leaves the session dirty', async () => {
    const host = fakeHost();
    session = new EditorSession({ host, storage: new MemoryStorage() });
    session.openDocument(storedTour(), '/p/Plant/project.json');
    session.commit({ ...session.getState().document, name: 'Changed' });
    await buildExport(session, options);
    expect(session.getState().status).toBe('Export cancelled');
    expect(session.getState().dirty).toBe(true);
    expect(session.getState().busy).toBe(false);
  });

  it('never writes the sample path and keeps an edited sample unsaved', async () => {
    const host = fakeHost();
    host.pickedFolder = '/exports/sample';
    session = new EditorSession({ host, storage: new MemoryStorage() });
    session.openDocument(storedTour(), SAMPLE_PROJECT_PATH);
    session.commit({ ...session.getState().document, name: 'Edited sample' });
    await buildExport(session, options);
    expect(session.getState().status).toMatch(/^Saved package edited-sample\.json/);
    expect(host.calls.some((c) => c.command === 'save_project_file')).toBe(false);
    expect(session.getState().dirty).toBe(true);
  });

  it('refuses a tour with problems or without scenes', async () => {
    const host = fakeHost();
    session = new EditorSession({ host, storage: new MemoryStorage() });
    session.openDocument(createTourDocument('Empty'), '/p/Empty/project.json');
    await buildExport(session, options);
    expect(session.getState().status).toBe('Fix project validation issues before exporting a package');
    const broken = { ...storedTour(), assets: [] };
    session.openDocument(broken, '/p/Broken/project.json');
    await buildExport(session, options);
    expect(session.getState().status).toBe('Fix project validation issues before exporting a package');
    expect(host.calls.some((c) => c.command === 'export_project_package')).toBe(false);
  });

  it('refuses a scene whose stored photo has nothing left to read, instead of reporting success', async () => {
    const host = fakeHost();
    host.pickedFolder = '/exports/plant';
    session = new EditorSession({ host, storage: new MemoryStorage() });
    const tour = storedTour();
    const { filePath: _gone, ...lost } = tour.assets[0];
    session.openDocument({ ...tour, assets: [lost, tour.assets[1]] }, '/p/Plant/project.json');
    await buildExport(session, options);
    expect(session.getState().status).toBe('Scene "Lobby" has a 360° photo that is missing or cannot be read - reassign it before exporting');
    expect(host.calls.some((c) => c.command === 'export_project_package')).toBe(false);
    expect(session.getState().busy).toBe(false);
  });
});

describe('a project whose asset paths reach outside its folder', { timeout: 60_000 }, () => {
  let session: EditorSession;
  afterEach(() => session.dispose());
  const options = { ...defaultExportOptions(), optimizeImages: false, createZip: false };

  it.each([
    ['../../.ssh/id_ed25519'],
    ['/home/author/.ssh/id_ed25519'],
    ['C:/Users/author/.ssh/id_ed25519'],
    ['assets\\..\\..\\.ssh\\id_ed25519'],
    ['assets//../.ssh/id_ed25519'],
  ])('%s: opening tells the author, and neither export nor preview hands that file to the host', async (badPath) => {
    const host = fakeHost();
    host.pickedFolder = '/exports/plant';
    const path = '/p/Plant/project.json';
    const tour = storedTour();
    const stored = {
      ...tour,
      // The logo is not among the checked references, so the export goes ahead without it.
      theme: { ...tour.theme, logoAssetId: 'asset-image-key' },
      assets: [
        ...tour.assets.map(({ filePath: _filePath, ...asset }) => asset),
        { id: 'asset-image-key', name: 'logo.png', kind: 'image' as const, relativePath: badPath },
      ],
    };
    host.files.set(path, serializeTourDocument(stored));
    session = new EditorSession({ host, storage: new MemoryStorage() });

    await session.files.openProject(path);
    expect(session.getState().document.name).toBe('Plant Tour');
    expect(session.getState().toasts.map((t) => t.text)).toContain(
      `Could not use asset "logo.png": its path "${badPath}" is not a safe path inside the project folder, so it was left out.`,
    );

    await buildExport(session, options);
    expect(session.getState().status).toMatch(/^Saved package plant-tour\.json/);
    await previewInBrowser(session, options);
    expect(session.getState().status).toBe('Opened the tour preview in your browser');
    expect(host.calls.filter((c) => c.command === 'open_in_browser').map((c) => c.args.url)).toEqual(['http://127.0.0.1:47001/']);

    const packages = host.calls.filter((c) => c.command === 'export_project_package');
    expect(packages.map((c) => (c.args.request as { destinationDir: string }).destinationDir)).toEqual([
      '/exports/plant',
      '/home/author/.local/share/orivex-studio/preview',
    ]);
    for (const call of packages) {
      const request = call.args.request as ExportPackageRequest;
      expect(request.projectPath).toBe('/p/Plant/project.json');
      expect(request.assets.map((a) => a.sourcePath)).toEqual(['assets/asset-panorama-1-Lobby.jpg']);
      expect(JSON.stringify(request)).not.toContain('id_ed25519');
    }
  });
});

describe('Preview at a scene and view', { timeout: 60_000 }, () => {
  it.each([
    ['the tour\'s own start without a place', 'http://127.0.0.1:47001/', undefined, 'http://127.0.0.1:47001/'],
    ['a scene and the view rounded', 'http://127.0.0.1:47001/', { sceneId: 'scene-1', view: { yaw: 190.04, pitch: -12.35, fov: 74.6 } }, 'http://127.0.0.1:47001/#scene=scene-1&view=-170,-12.3,75'],
    ['an id that needs encoding, replacing a fragment', 'http://127.0.0.1:47001/#old', { sceneId: 'scene a&b', view: { yaw: 0, pitch: 0, fov: 75 } }, 'http://127.0.0.1:47001/#scene=scene%20a%26b&view=0,0,75'],
  ])('opens %s', (_title, address, start, opened) => {
    expect(previewAddress(address, start)).toBe(opened);
  });

  it('builds the preview and opens it at the scene and view asked for', async () => {
    const host = fakeHost();
    const session = new EditorSession({ host, storage: new MemoryStorage() });
    try {
      session.openDocument(storedTour(), '/p/Plant/project.json');
      await previewInBrowser(session, { ...defaultExportOptions(), optimizeImages: false }, { sceneId: 'scene-1', view: { yaw: 45, pitch: 10, fov: 60 } });
      expect(host.calls.filter((c) => c.command === 'open_in_browser').map((c) => c.args.url)).toEqual(['http://127.0.0.1:47001/#scene=scene-1&view=45,10,60']);
      expect(session.getState().status).toBe('Opened the tour preview in your browser');
    } finally {
      session.dispose();
    }
  });

  it('tells the author the address when no browser could be opened', async () => {
    const host = fakeHost();
    host.failing.set('open_in_browser', 'The program that opens addresses failed (exit status 3)');
    const session = new EditorSession({ host, storage: new MemoryStorage() });
    try {
      session.openDocument(storedTour(), '/p/Plant/project.json');
      await previewInBrowser(session, { ...defaultExportOptions(), optimizeImages: false });
      expect(session.getState().status).toBe("Couldn't open your browser. The address is http://127.0.0.1:47001/");
      expect(session.settings.onboarding().previewed).not.toBe(true);
    } finally {
      session.dispose();
    }
  });
});
