// Dragging a hotspot on the editor's panorama view, run with `npx tsx bench/editorHotspotDrag.ts` after
// `npm run build`. BENCH_MOVES sets the pointer moves per run (default 60), BENCH_RUNS the runs per scene
// (default 3); BENCH_SMOKE=1 makes 5 moves once.
//
// Measures, in headless Chromium (software WebGL), the time from a pointer move (the event's own time
// stamp) to the frame that writes the dragged marker's new place: the drag's pick, the edit through the
// session (undo step, document replaced), React's render of the workspace and the view's update of the
// one changed marker, then the frame. Two scenes in the same run: the dragged hotspot alone, and the same
// hotspot among 100 others (markers, wall text and highlights) — the difference is what the other
// hotspots cost per move. One frame at 60 Hz is 16.7 ms.

import { editorDist, launchChromium, serveFolder } from '../e2e/editorSupport.ts';
import { makeEquirectJpeg } from '../e2e/playerPictures.ts';
import { sized } from './benchRun.ts';

const MOVES = Number(process.env.BENCH_MOVES ?? sized(60, 5));
const RUNS = Number(process.env.BENCH_RUNS ?? sized(3, 1));

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const ms = (value: number) => `${value.toFixed(1)} ms`;

/** `count` other hotspots round the scene: mostly markers, every tenth wall text, every tenth a highlight. */
function otherHotspots(count: number) {
  return Array.from({ length: count }, (_, i) => {
    const yaw = -180 + ((i * 37) % 360);
    const pitch = -40 + ((i * 23) % 80);
    const base = { id: `other-${i}`, label: `Point ${i}`, position: { yaw, pitch } };
    if (i % 10 === 3) return { ...base, type: 'text', text: `Sign ${i}` };
    if (i % 10 === 7) {
      return {
        ...base,
        type: 'info',
        polygon: [
          { yaw: yaw - 4, pitch: pitch + 3 },
          { yaw: yaw + 4, pitch: pitch + 3 },
          { yaw: yaw + 4, pitch: pitch - 3 },
          { yaw: yaw - 4, pitch: pitch - 3 },
        ],
      };
    }
    return { ...base, type: 'info' };
  });
}

function benchDocument(base: { areas: Array<{ id: string }> }, picture: string, others: number) {
  return {
    ...base,
    id: `project-drag-${others}`,
    name: `Drag bench ${others}`,
    assets: [{ id: 'asset-grid', name: 'grid.jpg', kind: 'panorama', relativePath: 'assets/grid.jpg', mimeType: 'image/jpeg', sizeBytes: 1000, dataUrl: picture }],
    scenes: [
      {
        id: 'scene-bench',
        name: 'Bench',
        areaId: base.areas[0].id,
        panoramaAssetId: 'asset-grid',
        initialView: { yaw: 0, pitch: 0, fov: 75 },
        // Last, so that it is drawn over any other marker it overlaps.
        hotspots: [...otherHotspots(others), { id: 'dragged', type: 'info', label: 'Dragged', position: { yaw: -20, pitch: 0 } }],
      },
    ],
    settings: { startSceneId: 'scene-bench' },
  };
}

type BenchWindow = {
  __orivexEditor: { getState(): { document: unknown }; openDocument(document: unknown, path: string): void };
  __latencies: number[];
  __lastMove: number;
};

async function main() {
  const server = await serveFolder(editorDist);
  const browser = await launchChromium();
  const picture = `data:image/jpeg;base64,${makeEquirectJpeg('A', 2048, 1024).toString('base64')}`;
  const results = new Map<number, number[]>();
  try {
    for (let run = 0; run < RUNS; run += 1) {
      for (const others of [0, 100]) {
        const page = await (await browser.newContext({ viewport: { width: 1440, height: 900 } })).newPage();
        await page.goto(server.url);
        await page.waitForSelector('html[data-editor-ready="true"]', { timeout: 30_000 });
        const base = await page.evaluate(() => (window as unknown as BenchWindow).__orivexEditor.getState().document as { areas: Array<{ id: string }> });
        await page.evaluate((doc) => (window as unknown as BenchWindow).__orivexEditor.openDocument(doc, ''), benchDocument(base, picture, others));
        await page.waitForFunction(() => document.querySelector('.scene-label-name')?.textContent === 'Bench');
        await page.waitForSelector('[data-testid="panorama-view"][data-ready="true"]', { timeout: 30_000 });
        const node = page.locator('.pano-marker-anchor button[aria-label="Info: Dragged"]');
        await node.waitFor();
        // Each pointer move's time stamp, and the moment the frame writes the marker's new place.
        await page.evaluate(() => {
          const w = window as unknown as BenchWindow;
          w.__latencies = [];
          w.__lastMove = 0;
          window.addEventListener('pointermove', (event) => (w.__lastMove = event.timeStamp), true);
          const anchor = document.querySelector('.pano-marker-anchor button[aria-label="Info: Dragged"]')!.parentElement!;
          new MutationObserver(() => {
            if (w.__lastMove) w.__latencies.push(performance.now() - w.__lastMove);
            w.__lastMove = 0;
          }).observe(anchor, { attributes: true, attributeFilter: ['style'] });
        });
        const box = (await node.boundingBox())!;
        const x = box.x + box.width / 2;
        const y = box.y + box.height / 2;
        await page.mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.move(x + 1, y);
        for (let i = 1; i <= MOVES; i += 1) {
          const count = await page.evaluate(() => (window as unknown as BenchWindow).__latencies.length);
          await page.mouse.move(x + 1 + i * 4, y + (i % 2));
          await page.waitForFunction((n) => (window as unknown as BenchWindow).__latencies.length > n, count, { timeout: 10_000 });
        }
        await page.mouse.up();
        const latencies = await page.evaluate(() => (window as unknown as BenchWindow).__latencies);
        results.set(others, [...(results.get(others) ?? []), ...latencies]);
        await page.context().close();
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`Hotspot drag on the panorama view: pointer move → frame with the marker at its new place (${RUNS} × ${MOVES} moves)`);
  for (const [others, latencies] of results) {
    const label = others === 0 ? 'empty scene (the dragged hotspot alone)' : `scene with ${others} other hotspots      `;
    console.log(`  ${label}  median ${ms(quantile(latencies, 0.5))}  p95 ${ms(quantile(latencies, 0.95))}  (${latencies.length} moves)`);
  }
  console.log('  one frame at 60 Hz: 16.7 ms');
}

await main();
