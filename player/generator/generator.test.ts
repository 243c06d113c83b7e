import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { createTourDocument, type TourAsset, type TourDocument } from '../../document/index.ts';
import {
  buildAiBotBootstrapScript,
  buildVrSyncBootstrapScript,
  createStandaloneTourPlayer,
  escapeHtml,
  exportReadyProject,
  hasDocumentHotspot,
  iconSvgBodies,
  needsPdfViewer,
  indentBlock,
  jsonForInlineScript,
  packagedAssetFileName,
  playerReadyProject,
} from './index.ts';

const root = join(import.meta.dirname, '..', '..');

function tour(changes: Partial<TourDocument> = {}): TourDocument {
  const base = createTourDocument('Test tour');
  base.assets = [{ id: 'asset-panorama-1', name: 'pano.jpg', kind: 'panorama', relativePath: 'assets/pano.jpg', mimeType: 'image/jpeg' }];
  base.scenes = [{ id: 'scene-1', name: 'Lobby', panoramaAssetId: 'asset-panorama-1', hotspots: [] }];
  return { ...base, ...changes };
}

/** The value of a `const NAME = …;` line of the player script, parsed back. */
function constantOf(html: string, name: string): unknown {
  const line = html.split('\n').find((l) => l.startsWith(`    const ${name} = `));
  if (!line) throw new Error(`no constant ${name}`);
  return JSON.parse(line.slice(`    const ${name} = `.length, -1));
}

describe('escaping', () => {
  it('escapes HTML with the ampersand first', () => {
    expect(escapeHtml(`<a href="x">Tom & Jerry's</a>`)).toBe('&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;');
    expect(escapeHtml('&lt;')).toBe('&amp;lt;');
  });

  it('writes JSON that cannot close a script element and still parses', () => {
    const value = { text: '</script><!-- a & b > c \u2028 \u2029' };
    const json = jsonForInlineScript(value);
    expect(json).not.toMatch(/[<>&\u2028\u2029]/);
    expect(json).toContain('\\u003c/script\\u003e');
    expect(json).toContain('\\u2028');
    expect(JSON.parse(json)).toEqual(value);
    // eslint-disable-next-line no-new-func
    expect(new Function(`return ${json};`)()).toEqual(value);
  });

  it('indents non-empty lines by four spaces after normalising line ends', () => {
    expect(indentBlock('a\r\n\r\n  b  \n\n')).toBe('    a\n\n      b');
  });
});

describe('packaged file names', () => {
  const cases: Array<[string, Partial<TourAsset>, string]> = [
    ['keeps a name that already ends in a known extension', { name: 'Lobby.JPG', relativePath: 'assets/x/Lobby.JPG' }, 'ID-Lobby.JPG'],
    ['adds the media type extension', { name: 'Lobby photo', relativePath: 'assets/Lobby photo', mimeType: 'image/png' }, 'ID-Lobby photo.png'],
    ['uses the id for an empty name', { name: '  ', relativePath: 'assets/model.glb' }, 'ID-ID.bin.glb'],
    ['replaces characters files may not hold', { name: 'a<b>c:d"e/f\\g|h?i*j', relativePath: 'x.webp' }, 'ID-a-b-c-d-e-f-g-h-i-j.webp'],
    ['reads the type of a data URL', { name: 'clip', relativePath: '', dataUrl: 'data:video/mp4;base64,AAAA' }, 'ID-clip.mp4'],
    ['leaves a name without any extension alone', { name: 'notes', relativePath: 'assets/notes', mimeType: 'text/plain' }, 'ID-notes'],
  ];
  it.each(cases)('%s', (_title, fields, expected) => {
    const asset = { id: 'ID', name: '', kind: 'image', relativePath: '', ...fields } as TourAsset;
    expect(packagedAssetFileName(asset)).toBe(expected);
  });
});

describe('player-ready and export-ready projects', () => {
  const project = tour({
    areas: [],
    publish: { url: 'https://example.com/t', ownerKey: 'secret' },
    assets: [
      { id: 'asset-a', name: 'A.jpg', kind: 'panorama', relativePath: 'assets/a.jpg', dataUrl: 'data:image/jpeg;base64,AA', objectUrl: 'blob:x' },
      { id: 'asset-b', name: 'B', kind: 'panorama', relativePath: 'assets/b.jpg', filePath: '/tmp/b.jpg', mimeType: 'image/jpeg' },
      { id: 'asset-c', name: 'C', kind: 'panorama', relativePath: 'assets/c.jpg' },
    ],
    scenes: [
      {
        id: 's-a',
        name: 'A',
        panoramaAssetId: 'asset-a',
        initialView: { yaw: 200, pitch: -80, fov: 20 },
        hotspots: [
          { id: 'h1', type: 'navigation', label: 'to b', position: { yaw: 0, pitch: 0 }, targetSceneId: 's-b' },
          { id: 'h2', type: 'navigation', label: 'to c', position: { yaw: 0, pitch: 0 }, targetSceneId: 's-c' },
        ],
      },
      { id: 's-b', name: 'B', panoramaAssetId: 'asset-b', hotspots: [] },
      { id: 's-c', name: 'C', panoramaAssetId: 'asset-c', hotspots: [] },
    ],
    settings: { startSceneId: 's-c' },
    guidedTour: { enabled: true, autoStart: false, loop: false, idleRestartSeconds: 0, stops: [
      { id: 'st1', sceneId: 's-c', durationSeconds: 8 },
      { id: 'st2', sceneId: 's-b', durationSeconds: 8 },
    ] },
  });
  project.aiBot = { ...project.aiBot, apiKey: 'key-123' };

  it('drops the publishing record, the assistant key and in-memory asset fields', () => {
    const ready = playerReadyProject(project);
    expect(ready.publish).toBeUndefined();
    expect('apiKey' in ready.aiBot).toBe(false);
    expect(ready.areas).toEqual([{ id: 'area-general', name: 'General' }]);
    expect(ready.assets.map((a) => a.relativePath)).toEqual(['assets/asset-a-A.jpg', 'assets/asset-b-B.jpg', 'assets/c.jpg']);
    for (const asset of ready.assets) {
      expect(asset).not.toHaveProperty('dataUrl');
      expect(asset).not.toHaveProperty('objectUrl');
      expect(asset).not.toHaveProperty('filePath');
    }
    expect(ready.scenes).toHaveLength(3);
    expect(project.assets[0]!.dataUrl).toBeDefined(); // the input is left as it was
  });

  it('keeps only scenes with packaged pictures in the project file, with clamped views and links', () => {
    const exported = exportReadyProject(project);
    expect(exported.scenes.map((s) => s.id)).toEqual(['s-a', 's-b']);
    expect(exported.scenes[0]!.initialView).toEqual({ yaw: 180, pitch: -75, fov: 38 });
    expect(exported.scenes[0]!.hotspots.map((h) => h.id)).toEqual(['h1']);
    expect(exported.guidedTour!.stops.map((s) => s.id)).toEqual(['st2']);
    expect(exported.settings.startSceneId).toBe('s-a');
    expect(exported.publish).toBeUndefined();
  });

  it('keeps every scene when none has a packaged picture', () => {
    const plain = tour({ settings: { startSceneId: 'nowhere' } });
    const exported = exportReadyProject(plain);
    expect(exported.scenes.map((s) => s.id)).toEqual(['scene-1']);
    expect(exported.settings.startSceneId).toBe('scene-1');
  });
});

describe('the player document', () => {
  it('follows the layout: preamble, head, body elements, constants in order', () => {
    const html = createStandaloneTourPlayer(tour({ name: `Tom & "Jerry's" <b>` }));
    const lines = html.split('\n');
    expect(lines.slice(0, 8)).toEqual([
      '<!doctype html>',
      '<!-- Built with Orivex Studio -->',
      '<html lang="en">',
      '  <head>',
      '    <meta charset="utf-8">',
      '    <meta name="viewport" content="width=device-width, initial-scale=1">',
      '    <meta name="generator" content="Orivex Studio">',
      '    <title>Tom &amp; &quot;Jerry&#39;s&quot; &lt;b&gt;</title>',
    ]);
    expect(lines[8]).toMatch(/^ {4}<link rel="icon" href="data:image\/svg\+xml,[^"<>]+">$/);
    expect(html.endsWith('  </body>\n</html>\n')).toBe(true);
    expect(html).not.toContain('\r');
    const names = [...html.matchAll(/^ {4}const (\w+) = /gm)].map((m) => m[1]);
    expect(names).toEqual([
      'project', 'threeModuleSource', 'gltfLoaderSource', 'bufferGeometryUtilsSource', 'pdfjsMainSource',
      'pdfjsWorkerSource', 'iconSvgBodies', 'sceneThumbnails', 'panoramaVariants',
    ]);
    const order = ['id="tour"', 'id="stage"', 'id="viewer"', 'id="overlay"', 'id="poweredByBadge"', 'id="xrOverlay"',
      'id="vrHoverLabel"', 'id="desktopVrReticles"', 'id="vrModelPartTooltip"', 'id="header"', 'id="sceneMenu"',
      'id="guidedTourBar"', 'id="videoControls"', 'id="lookHint"', 'id="tourToast"', 'id="message"', 'id="loading"',
      'id="error"', 'id="aiAssistant"', 'id="welcomeScreen"', 'id="modeChoiceScreen"', 'id="trainingStatusPill"',
      'id="quizPrompt"', 'id="quizPanel"', 'id="trainingResultsScreen"', 'id="backgroundAudio"', 'id="narrationAudio"'];
    const positions = order.map((id) => html.indexOf(id));
    expect(positions.every((p) => p > 0)).toBe(true);
    expect([...positions].sort((a, b) => a - b)).toEqual(positions);
    const header = lines.find((l) => l.includes('<header id="header">'))!;
    expect(header).toContain('</header>');
    const headerButtons = [...header.matchAll(/<button id="(\w+)"/g)].map((m) => m[1]);
    expect(headerButtons).toEqual(['guidedTourToggle', 'enterVr', 'restart', 'mapToggle', 'shareButton', 'snapshotButton',
      'helpButton', 'motionToggle', 'audioToggle', 'themeToggle', 'fullscreenToggle']);
    expect(html.includes('<div id="error" hidden><div><strong>Could not load this tour</strong><span></span></div></div>')).toBe(true);
    expect(html.includes('<div id="loading"><div><strong>Loading tour</strong><span>Preparing panorama</span></div></div>')).toBe(true);
    expect(html.includes('Simulated stereo &middot; look at a hotspot and click to open it')).toBe(true);
    expect(html.includes('<audio id="backgroundAudio" loop preload="none"></audio>')).toBe(true);
  });

  it('carries the exact upstream library texts', () => {
    const html = createStandaloneTourPlayer(tour());
    const read = (path: string) => readFileSync(join(root, 'node_modules', path), 'utf8');
    expect(constantOf(html, 'threeModuleSource')).toBe(read('three/build/three.module.js'));
    expect(constantOf(html, 'gltfLoaderSource')).toBe(read('three/examples/jsm/loaders/GLTFLoader.js'));
    expect(constantOf(html, 'bufferGeometryUtilsSource')).toBe(read('three/examples/jsm/utils/BufferGeometryUtils.js'));
  });

  it('counts the contact rail\'s brochure as a PDF the page shows, when the rail is on and names a document', () => {
    const brochureTour = (enabled: boolean, kind: TourAsset['kind']) => {
      const base = tour();
      base.assets = [...base.assets, { id: 'pdf', name: 'Prices.pdf', kind, relativePath: 'assets/prices.pdf' }];
      base.viewer = { ...base.viewer, contact: { ...base.viewer.contact, enabled, brochureAssetId: 'pdf' } };
      return base;
    };
    expect(needsPdfViewer(brochureTour(true, 'document'))).toBe(true);
    expect(needsPdfViewer(brochureTour(false, 'document'))).toBe(false);
    expect(needsPdfViewer(brochureTour(true, 'image'))).toBe(false);
    const html = createStandaloneTourPlayer(brochureTour(true, 'document'));
    expect(constantOf(html, 'pdfjsMainSource')).toBe(readFileSync(join(root, 'node_modules', 'pdfjs-dist/build/pdf.min.mjs'), 'utf8'));
  });

  it('includes pdf.js only when a scene has a document hotspot', () => {
    const without = tour();
    expect(hasDocumentHotspot(without)).toBe(false);
    const plain = createStandaloneTourPlayer(without);
    expect(constantOf(plain, 'pdfjsMainSource')).toBe('');
    expect(constantOf(plain, 'pdfjsWorkerSource')).toBe('');
    const withDocument = tour();
    withDocument.scenes = [{ ...withDocument.scenes[0]!, hotspots: [
      { id: 'd', type: 'document', label: 'Leaflet', position: { yaw: 0, pitch: 0 }, assetId: 'x' },
    ] }];
    expect(hasDocumentHotspot(withDocument)).toBe(true);
    const html = createStandaloneTourPlayer(withDocument);
    const read = (path: string) => readFileSync(join(root, 'node_modules', path), 'utf8');
    expect(constantOf(html, 'pdfjsMainSource')).toBe(read('pdfjs-dist/build/pdf.min.mjs'));
    expect(constantOf(html, 'pdfjsWorkerSource')).toBe(read('pdfjs-dist/build/pdf.worker.min.mjs'));
  });

  it('embeds hostile authored text so that it parses back unchanged', () => {
    const project = tour();
    const description = 'Before </script><script>alert(1)</script> after \u2028 line \u2029 para & <b>';
    project.scenes = [{ ...project.scenes[0]!, hotspots: [
      { id: 'i', type: 'info', label: 'x', position: { yaw: 0, pitch: 0 }, description },
    ] }];
    const html = createStandaloneTourPlayer(project);
    const scriptBody = html.slice(html.indexOf('    <script>'), html.indexOf('    </script>'));
    expect(scriptBody).not.toMatch(/<\/script/i);
    const embedded = constantOf(html, 'project') as TourDocument;
    expect((embedded.scenes[0]!.hotspots[0] as { description: string }).description).toBe(description);
  });

  it('writes options and bootstraps as asked', () => {
    const plain = createStandaloneTourPlayer(tour());
    expect(constantOf(plain, 'sceneThumbnails')).toEqual({});
    expect(constantOf(plain, 'panoramaVariants')).toEqual({});
    expect(plain.includes('    </script>\n  </body>')).toBe(true);
    expect(plain.includes('<span id="poweredByBadge">Powered by Orivex Studio</span>')).toBe(true);
    expect(createStandaloneTourPlayer(tour(), { removeBranding: true }).includes('id="poweredByBadge"')).toBe(false);

    const withAssistant = tour();
    withAssistant.aiBot = { ...withAssistant.aiBot, enabled: true };
    const assistantOnly = createStandaloneTourPlayer(withAssistant);
    expect(assistantOnly.includes(`    </script>${buildAiBotBootstrapScript()}\n  </body>`)).toBe(true);
    const both = createStandaloneTourPlayer(withAssistant, {
      includeVrSync: true,
      sceneThumbnails: { 'scene-1': 'data:image/jpeg;base64,AA' },
      panoramaVariants: { 'asset-panorama-1': { light: 'asset-panorama-1-light' } },
    });
    expect(both.includes(`    </script>${buildVrSyncBootstrapScript()}${buildAiBotBootstrapScript()}\n  </body>`)).toBe(true);
    expect(constantOf(both, 'sceneThumbnails')).toEqual({ 'scene-1': 'data:image/jpeg;base64,AA' });
    expect(constantOf(both, 'panoramaVariants')).toEqual({ 'asset-panorama-1': { light: 'asset-panorama-1-light' } });
  });

  it('writes the single default area when the tour has none', () => {
    const html = createStandaloneTourPlayer(tour({ areas: [] }));
    expect((constantOf(html, 'project') as TourDocument).areas).toEqual([{ id: 'area-general', name: 'General' }]);
  });
});

describe('bootstraps', () => {
  it('start with a line feed and load the plug-ins by their module paths', () => {
    const vrSync = buildVrSyncBootstrapScript();
    const ai = buildAiBotBootstrapScript();
    expect(vrSync.startsWith('\n')).toBe(true);
    expect(ai.startsWith('\n')).toBe(true);
    expect(vrSync).toContain("import('./vr-sync-plugin/src/index.js')");
    expect(vrSync).toContain("import('./vr-sync-plugin/src/firebase-config.js')");
    expect(vrSync).toContain("if (vrSyncMode === 'host' || vrSyncMode === 'viewer')");
    expect(vrSync).toContain('VR Sync plugin failed to load (is vr-sync-plugin/ present next to this file?)');
    expect(ai).toContain("import('./ai-bot-plugin/src/index.js')");
    expect(ai).toContain('AI Bot plugin failed to load (is ai-bot-plugin/ present next to this file?)');
  });
});

describe('marker icons', () => {
  it('holds the 54 names as bare element lists', () => {
    expect(Object.keys(iconSvgBodies)).toHaveLength(54);
    for (const body of Object.values(iconSvgBodies)) {
      expect(body).toMatch(/^(<(\w+)( [\w-]+="[^"]*")*><\/\2>)+$/);
      expect(body).not.toContain('key=');
    }
    expect(iconSvgBodies.info).toBe('<circle cx="12" cy="12" r="10"></circle><path d="M12 16v-4"></path><path d="M12 8h.01"></path>');
  });

  it('gives warning, play, help and home their own icons', () => {
    for (const name of ['warning', 'play', 'help', 'home']) {
      expect(iconSvgBodies[name]).toBeTruthy();
      expect(iconSvgBodies[name]).not.toBe(iconSvgBodies.info);
    }
  });
});
