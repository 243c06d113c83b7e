import { describe, expect, it } from 'vitest';
import { createTourDocument } from '../model.ts';
import type { TourDocument } from '../model.ts';
import { assemblePackage, formatEstimatedSize, utf8ToBase64 } from './assemble.ts';
import type { PlayerGenerator, PreparedTour } from './assemble.ts';
import { projectFileName } from '../persistence/fileName.ts';
import { emptyPluginProvider } from './plugins.ts';
import { placeholderNote } from '../sections/export/ExportSection.tsx';

const generator: PlayerGenerator = {
  createStandaloneTourPlayer: (project, options) => `<html>${project.name}|${JSON.stringify(options)}</html>`,
  exportReadyProject: (project) => ({ ...project, assets: project.assets.map(({ dataUrl: _d, filePath: _f, ...a }) => a) }),
  packagedAssetFileName: (asset) => `${asset.id}-${asset.name}`,
};

function prepared(document: TourDocument): PreparedTour {
  return { document, panoramaVariants: { a: { preview: 'a-preview' } }, sceneThumbnails: { s: 'data:image/jpeg;base64,AA' }, generator, provider: emptyPluginProvider };
}

describe('projectFileName', () => {
  it.each([
    ['Été 2025 — Lobby', 't-2025-lobby.json'],
    ['  My Tour  ', 'my-tour.json'],
    ['***', 'vr-tour-project.json'],
    ['Plant_North-2', 'plant_north-2.json'],
  ])('%s → %s', (name, expected) => {
    expect(projectFileName(name)).toBe(expected);
  });
});

describe('package assembly', () => {
  const base = createTourDocument('Demo Tour');
  const document: TourDocument = {
    ...base,
    assets: [
      { id: 'a', name: 'pano.jpg', kind: 'panorama', relativePath: 'assets/a', dataUrl: 'data:image/jpeg;base64,QUJD', sizeBytes: 3 },
      { id: 'b', name: 'clip.mp4', kind: 'video', relativePath: 'assets/b', filePath: '/p/assets/b-clip.mp4', objectUrl: 'blob:b' },
      { id: 'c', name: 'gone.jpg', kind: 'image', relativePath: 'images/gone.jpg' },
    ],
  };

  it('packs inline data as Base64 and files by their path in the project; others are left out', () => {
    const contents = assemblePackage(prepared(document), { includeVrSync: false, removeBranding: true });
    expect(contents.projectFileName).toBe('demo-tour.json');
    expect(contents.assets).toEqual([
      { fileName: 'a-pano.jpg', base64Contents: 'QUJD' },
      { fileName: 'b-clip.mp4', sourcePath: 'assets/b' },
    ]);
    expect(contents.pluginFiles).toBeUndefined();
    expect(contents.playerHtml).toContain('"removeBranding":true');
    expect(contents.playerHtml).toContain('"panoramaVariants":{"a":{"preview":"a-preview"}}');
    const project = JSON.parse(contents.projectContents);
    expect(project.assets[0]).not.toHaveProperty('dataUrl');
    expect(contents.projectContents).toContain('\n  "schemaVersion": 1');
  });

  it('writes an empty assistant configuration when the assistant is on, even without plug-in files', () => {
    const withBot = { ...document, aiBot: { ...document.aiBot, enabled: true } };
    const contents = assemblePackage(prepared(withBot), { includeVrSync: true, removeBranding: false });
    expect(contents.pluginFiles).toEqual([{ relativePath: 'ai-bot-plugin/src/config.js', base64Contents: '' }]);
  });

  it('encodes plug-in texts as UTF-8 Base64', () => {
    expect(utf8ToBase64('é')).toBe('w6k=');
  });

  it.each([
    [0, '< 1 KB'],
    [1023, '< 1 KB'],
    [1536, '2 KB'],
    [1024 * 1024 * 2.25, '2.3 MB'],
    [1024 * 1024 * 12.6, '13 MB'],
  ])('estimated size of %i bytes is %s', (bytes, text) => {
    expect(formatEstimatedSize(bytes)).toBe(text);
  });

  it('names scenes that will show a stand-in room', () => {
    expect(placeholderNote([])).toBeNull();
    expect(placeholderNote(['Lobby'])).toBe(
      '"Lobby" has no 360° photo yet, so the export shows a generated stand-in room there. Import a photo for it before publishing.',
    );
    expect(placeholderNote(['A', 'B'])).toMatch(/^2 scenes have .* for them before publishing\.$/);
  });
});
