// Player benchmark, in one headless Chromium run (software WebGL):
//  (a) navigation start → first frame showing a 6144×3072 panorama in the generated player, against
//  (b) a bare page that loads the same three.js module text and shows the same picture on the same
//      sphere; goal (a)/(b) ≤ 1.2;
//  (a') the same with a welcome page and a guided tour: goal (a')/(b) ≤ 1.1, with the welcome page on
//      screen before the panorama's first frame;
//  (c) when the 1024-pixel preview is on screen for a scene that has one, against the full picture's
//      first frame; goal ≤ 0.5. Measured on a throttled link (40 Mbit/s, 20 ms), the case previews are
//      for: on loopback the big file arrives at once and the preview is rightly skipped;
//  (d) frames per second with 50 markers on screen (plain, and with a third of them pulsing), and with
//      none for reference.
// Run: npx tsx bench/playerFirstFrame.ts [runs]   (serves with orivex-studio serve; ORIVEX_BINARY)
// BENCH_SMOKE=1: one run with a 2048×1024 panorama (its preview 512×256) and short frame counts. The
// screenshot with 50 markers and the figures go to bench/out (BENCH_OUT moves it).

import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import type { Hotspot, TourDocument } from '../document/index.ts';
import { createStandaloneTourPlayer } from '../player/generator/index.ts';
import { jsonForInlineScript } from '../player/generator/escape.ts';
import { fixtureTour, launchChromium, removeFolder, ROOT, serveFolder } from '../e2e/playerPackage.ts';
import { makeEquirectJpeg } from '../e2e/playerPictures.ts';
import { tmpdir } from 'node:os';
import { benchOut, sized, median } from './benchRun.ts';

const RUNS = Number(process.argv[2] ?? sized(5, 1));
const PANORAMA = sized({ width: 6144, height: 3072 }, { width: 2048, height: 1024 });
const PREVIEW = sized({ width: 1024, height: 512 }, { width: 512, height: 256 });
/** How long a page settles before its frames are counted, and how long they are counted. */
const FPS = sized({ settleMs: 1000, seconds: 5 }, { settleMs: 100, seconds: 0.5 });
const VIEWPORT = { width: 1280, height: 720 };

function barePage(threeSource: string): string {
  return `<!doctype html>
<html lang="en">
  <head><meta charset="utf-8"><title>bare</title>
  <style>html,body{margin:0;height:100%;overflow:hidden;background:#000}canvas{display:block;width:100%;height:100%}</style></head>
  <body>
    <canvas id="viewer"></canvas>
    <script>
    const threeModuleSource = ${jsonForInlineScript(threeSource)};
    (async () => {
      const url = URL.createObjectURL(new Blob([threeModuleSource], { type: 'text/javascript' }));
      const THREE = await import(url);
      performance.mark('bare:three-ready');
      const canvas = document.getElementById('viewer');
      const renderer = new THREE.WebGLRenderer({ canvas, antialias: true });
      renderer.outputColorSpace = THREE.SRGBColorSpace;
      renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 1.5));
      renderer.setSize(window.innerWidth, window.innerHeight, false);
      const scene = new THREE.Scene();
      const camera = new THREE.PerspectiveCamera(75, window.innerWidth / window.innerHeight, 0.01, 100);
      camera.position.set(0, 0, 0.1);
      camera.lookAt(0, 0, 0);
      const texture = await new THREE.TextureLoader().loadAsync('assets/big.jpg');
      performance.mark('bare:picture-loaded');
      texture.colorSpace = THREE.SRGBColorSpace;
      texture.generateMipmaps = false;
      texture.minFilter = THREE.LinearFilter;
      const sphere = new THREE.Mesh(new THREE.SphereGeometry(8, 96, 48), new THREE.MeshBasicMaterial({ map: texture, side: THREE.BackSide }));
      sphere.scale.set(-1, 1, 1);
      scene.add(sphere);
      let marked = false;
      renderer.setAnimationLoop(() => {
        renderer.render(scene, camera);
        if (!marked) { marked = true; performance.mark('bare:panorama-frame'); }
      });
    })();
    </script>
  </body>
</html>
`;
}

function benchTour(markers: number, withPreview: boolean, pulsing = false): { tour: TourDocument; variants: Record<string, { preview?: string }> } {
  const tour = fixtureTour();
  const lobby = tour.scenes[0]!;
  tour.assets = [
    { id: 'asset-big', name: 'big.jpg', kind: 'panorama', relativePath: 'assets/big.jpg', mimeType: 'image/jpeg' },
    { id: 'asset-big-preview', name: 'big-preview.jpg', kind: 'panorama', relativePath: 'assets/big-preview.jpg', mimeType: 'image/jpeg' },
  ];
  const hotspots: Hotspot[] = [];
  for (let i = 0; i < markers; i++) {
    hotspots.push({
      id: `hotspot-${i}`,
      type: i % 5 === 0 ? 'navigation' : 'info',
      label: `Marker ${i + 1}`,
      position: { yaw: -40 + (i % 10) * 9, pitch: -22 + Math.floor(i / 10) * 11 },
      pulse: pulsing && i % 3 === 0,
      ...(i % 5 === 0 ? { targetSceneId: lobby.id } : { title: `Marker ${i + 1}` }),
    } as Hotspot);
  }
  tour.scenes = [{ ...lobby, panoramaAssetId: 'asset-big', hotspots }];
  tour.viewer = { ...tour.viewer, sceneMenu: false, showHint: false, hotspotEntrance: 'off' };
  tour.settings = { startSceneId: lobby.id };
  return { tour, variants: withPreview ? { 'asset-big': { preview: 'asset-big-preview' } } : {} };
}

/** The plain bench tour greeting with a welcome page and offering a two-stop guided tour. */
function welcomeTour(): TourDocument {
  const { tour } = benchTour(0, false);
  tour.welcomePage = { ...tour.welcomePage!, enabled: true, themeId: 'minimal', title: 'Welcome' };
  const sceneId = tour.scenes[0]!.id;
  tour.guidedTour = {
    enabled: true,
    autoStart: false,
    loop: false,
    idleRestartSeconds: 0,
    stops: [
      { id: 'stop-1', sceneId, caption: 'North', durationSeconds: 8 },
      { id: 'stop-2', sceneId, view: { yaw: 90, pitch: 0, fov: 75 }, caption: 'East', durationSeconds: 8 },
    ],
  };
  return tour;
}

async function markTime(page: Page, name: string, timeoutMs = 120_000): Promise<number> {
  const handle = await page.waitForFunction(
    (mark) => performance.getEntriesByName(mark)[0]?.startTime ?? null,
    name,
    { timeout: timeoutMs, polling: 20 },
  );
  return (await handle.jsonValue()) as number;
}

async function fps(page: Page, seconds: number): Promise<number> {
  // A plain script text, so that no build helper leaks into the page.
  return page.evaluate(`new Promise((done) => {
    let frames = 0;
    const start = performance.now();
    function step() {
      frames += 1;
      if (performance.now() - start < ${seconds * 1000}) requestAnimationFrame(step);
      else done((frames * 1000) / (performance.now() - start));
    }
    requestAnimationFrame(step);
  })`) as Promise<number>;
}

async function main(): Promise<void> {
  const dir = mkdtempSync(join(tmpdir(), 'orivex-player-bench-'));
  mkdirSync(join(dir, 'assets'));
  console.log(`encoding the ${PANORAMA.width}×${PANORAMA.height} test panorama…`);
  writeFileSync(join(dir, 'assets', 'big.jpg'), makeEquirectJpeg('A', PANORAMA.width, PANORAMA.height, 85));
  writeFileSync(join(dir, 'assets', 'big-preview.jpg'), makeEquirectJpeg('A', PREVIEW.width, PREVIEW.height, 75));
  const threeSource = readFileSync(join(ROOT, 'node_modules', 'three', 'build', 'three.module.js'), 'utf8');
  writeFileSync(join(dir, 'bare.html'), barePage(threeSource));
  const plain = benchTour(0, false);
  writeFileSync(join(dir, 'player.html'), createStandaloneTourPlayer(plain.tour));
  const preview = benchTour(0, true);
  writeFileSync(join(dir, 'preview.html'), createStandaloneTourPlayer(preview.tour, { panoramaVariants: preview.variants }));
  writeFileSync(join(dir, 'welcome.html'), createStandaloneTourPlayer(welcomeTour()));
  writeFileSync(join(dir, 'markers.html'), createStandaloneTourPlayer(benchTour(50, false).tour));
  writeFileSync(join(dir, 'pulsing.html'), createStandaloneTourPlayer(benchTour(50, false, true).tour));

  const server = await serveFolder(dir);
  const browser = await launchChromium(VIEWPORT);
  const results = {
    player: [] as number[],
    bare: [] as number[],
    welcome: [] as number[],
    welcomeShown: [] as number[],
    throttledFull: [] as number[],
    previewShown: [] as number[],
    previewFull: [] as number[],
    previewSkipped: 0,
  };
  try {
    const open = async (file: string, throttled = false) => {
      const page = await browser.context.newPage();
      const cdp = await browser.context.newCDPSession(page);
      await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
      if (throttled) {
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', {
          offline: false,
          latency: 20,
          downloadThroughput: (40 * 1024 * 1024) / 8,
          uploadThroughput: (40 * 1024 * 1024) / 8,
        });
      }
      await page.goto(server.url + file);
      return page;
    };
    for (let run = 0; run < RUNS; run++) {
      // Alternate the order so neither page always runs on a warmer machine.
      const order = run % 2 === 0 ? ['player', 'welcome', 'bare'] : ['bare', 'welcome', 'player'];
      for (const which of order) {
        const page = await open(`${which}.html`);
        const time = await markTime(page, which === 'bare' ? 'bare:panorama-frame' : 'orivex:panorama-full-frame');
        results[which as 'player' | 'bare' | 'welcome'].push(time);
        if (which === 'welcome') results.welcomeShown.push(await markTime(page, 'orivex:welcome-shown'));
        const phases = await page.evaluate(() =>
          performance
            .getEntriesByType('mark')
            .map((mark) => `${mark.name.replace(/ .*/, '')} ${mark.startTime.toFixed(0)}`)
            .join(', '),
        );
        console.log(`  ${which}: ${phases}`);
        await page.close();
      }
      const throttledFull = await open('player.html', true);
      results.throttledFull.push(await markTime(throttledFull, 'orivex:panorama-full-frame'));
      await throttledFull.close();
      const page = await open('preview.html', true);
      results.previewFull.push(await markTime(page, 'orivex:panorama-full-frame'));
      // The preview is (rightly) skipped when the full picture arrives before the preview's first frame.
      const previewMark = await page.evaluate(() => performance.getEntriesByName('orivex:panorama-preview-frame')[0]?.startTime ?? null);
      if (previewMark !== null) results.previewShown.push(previewMark);
      else results.previewSkipped += 1;
      await page.close();
      console.log(
        `run ${run + 1}: player ${results.player.at(-1)!.toFixed(0)} ms, bare ${results.bare.at(-1)!.toFixed(0)} ms; ` +
          `throttled: full ${results.throttledFull.at(-1)!.toFixed(0)} ms, preview ${results.previewShown.at(-1)?.toFixed(0) ?? 'skipped'} ms`,
      );
    }
    const withMarkers = await open('markers.html');
    await markTime(withMarkers, 'orivex:panorama-full-frame');
    await withMarkers.waitForTimeout(FPS.settleMs);
    const markersOnScreen = await withMarkers.evaluate(
      () => [...document.querySelectorAll<HTMLElement>('#overlay > *')].filter((n) => n.style.display !== 'none').length,
    );
    const markerFps = await fps(withMarkers, FPS.seconds);
    mkdirSync(benchOut, { recursive: true });
    await withMarkers.screenshot({ path: join(benchOut, 'player-50-markers.png') });
    await withMarkers.close();
    const pulsing = await open('pulsing.html');
    await markTime(pulsing, 'orivex:panorama-full-frame');
    await pulsing.waitForTimeout(FPS.settleMs);
    const pulsingFps = await fps(pulsing, FPS.seconds);
    await pulsing.close();
    const empty = await open('player.html');
    await markTime(empty, 'orivex:panorama-full-frame');
    await empty.waitForTimeout(FPS.settleMs);
    const emptyFps = await fps(empty, FPS.seconds);
    await empty.close();

    const summary = {
      runs: RUNS,
      playerFirstFrameMs: median(results.player),
      bareFirstFrameMs: median(results.bare),
      ratio: median(results.player) / median(results.bare),
      welcomeFirstFrameMs: median(results.welcome),
      welcomeRatio: median(results.welcome) / median(results.bare),
      welcomeShownMs: median(results.welcomeShown),
      welcomeShownBeforeFirstFrameInEveryRun: results.welcome.every((frame, i) => results.welcomeShown[i]! < frame),
      throttledFullFrameMs: median(results.throttledFull),
      throttledPreviewOnScreenMs: median(results.previewShown),
      throttledPreviewSceneFullFrameMs: median(results.previewFull),
      previewRatio: median(results.previewShown) / median(results.throttledFull),
      previewSkippedRuns: results.previewSkipped,
      markersOnScreen,
      fpsWith50Markers: markerFps,
      fpsWith50MarkersAThirdPulsing: pulsingFps,
      fpsWithoutMarkers: emptyFps,
      raw: results,
    };
    writeFileSync(join(benchOut, 'player-first-frame.json'), JSON.stringify(summary, null, 2));
    console.log(JSON.stringify({ ...summary, raw: undefined }, null, 2));
  } finally {
    await browser.close();
    await server.stop();
    removeFolder(dir);
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
