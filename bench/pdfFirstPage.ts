// Document benchmark, in one headless Chromium run: navigation start → the first page of a 20-page PDF
// on screen in the information panel's document block, against a bare page that imports the same
// pdf.js module texts the same way and renders that page at the same width into a canvas.
// Goal: block / bare ≤ 1.5.
// The 20-page PDF is cut from a Debian manual with poppler-utils (pdfseparate, pdfunite).
// Run: npx tsx bench/pdfFirstPage.ts [runs]   (serves with orivex-studio serve; ORIVEX_BINARY; BENCH_SMOKE=1
// runs once)

import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pdfjsMainSource, pdfjsWorkerSource } from '../player/dist/playerAssets.js';
import { jsonForInlineScript } from '../player/generator/escape.ts';
import { viewersPage } from '../e2e/panelViewers.ts';
import { launchChromium, removeFolder, serveFolder } from '../e2e/playerPackage.ts';
import { sized, median } from './benchRun.ts';

const RUNS = Number(process.argv[2] ?? sized(7, 1));
const SOURCE_PDF = '/usr/share/doc/libtasn1-doc/libtasn1.pdf';
const PAGES = 20;
/** The page width the block draws at in the benchmark page (its stage inside a 560 px panel). */
const PAGE_WIDTH = 504;

function twentyPagePdf(dir: string): string {
  const parts = join(dir, 'parts');
  mkdirSync(parts);
  execFileSync('pdfseparate', ['-f', '1', '-l', String(PAGES), SOURCE_PDF, join(parts, 'page-%d.pdf')]);
  const out = join(dir, 'assets', 'manual.pdf');
  execFileSync('pdfunite', [...Array.from({ length: PAGES }, (_, i) => join(parts, `page-${i + 1}.pdf`)), out]);
  const info = execFileSync('pdfinfo', [out], { encoding: 'utf8' });
  if (!new RegExp(`^Pages:\\s+${PAGES}$`, 'm').test(info)) throw new Error(`The benchmark PDF does not have ${PAGES} pages`);
  return out;
}

function barePage(): string {
  return `<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>bare pdf.js</title></head>
<body style="margin:0;background:#334155">
<script>
const pdfjsMainSource = ${jsonForInlineScript(pdfjsMainSource)};
const pdfjsWorkerSource = ${jsonForInlineScript(pdfjsWorkerSource)};
(async () => {
  const moduleUrl = (text) => URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
  await import(moduleUrl(pdfjsWorkerSource));
  const pdfjs = await import(moduleUrl(pdfjsMainSource));
  const pdf = await pdfjs.getDocument({ url: 'assets/manual.pdf' }).promise;
  const page = await pdf.getPage(1);
  const viewport = page.getViewport({ scale: ${PAGE_WIDTH} / page.getViewport({ scale: 1 }).width });
  const canvas = document.createElement('canvas');
  canvas.width = Math.ceil(viewport.width);
  canvas.height = Math.ceil(viewport.height);
  await page.render({ canvas, viewport }).promise;
  document.body.append(canvas);
  performance.mark('bare:pdf-page-shown');
})();
</script>
</body>
</html>
`;
}

async function main(): Promise<void> {
  const dir = mkdtempSync(join(tmpdir(), 'orivex-pdf-bench-'));
  mkdirSync(join(dir, 'assets'));
  twentyPagePdf(dir);
  writeFileSync(join(dir, 'bare.html'), barePage());
  const autoMount = `<script>window.viewers.mountDocument(document.getElementById('host'), { url: 'assets/manual.pdf', label: 'Manual' });</script>`;
  writeFileSync(join(dir, 'block.html'), (await viewersPage()).replace('</body>', `${autoMount}\n</body>`));
  const server = await serveFolder(dir);
  const browser = await launchChromium({ width: 800, height: 900 });
  const results = { block: [] as number[], bare: [] as number[] };
  try {
    for (let run = 0; run < RUNS; run++) {
      const order = run % 2 === 0 ? (['block', 'bare'] as const) : (['bare', 'block'] as const);
      for (const which of order) {
        const page = await browser.context.newPage();
        const cdp = await browser.context.newCDPSession(page);
        await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
        await page.goto(`${server.url}${which}.html`);
        const mark = which === 'block' ? 'orivex:document-page-shown' : 'bare:pdf-page-shown';
        const handle = await page.waitForFunction((name) => performance.getEntriesByName(name)[0]?.startTime ?? null, mark, {
          timeout: 120_000,
          polling: 20,
        });
        results[which].push((await handle.jsonValue()) as number);
        if (which === 'block') {
          const counter = await page.locator('.document-page-count').textContent();
          if (counter !== `1 / ${PAGES}`) throw new Error(`The block shows "${counter}"`);
        }
        await page.close();
      }
      console.log(`run ${run + 1}: block ${results.block.at(-1)!.toFixed(0)} ms, bare pdf.js ${results.bare.at(-1)!.toFixed(0)} ms`);
    }
    const summary = {
      runs: RUNS,
      blockFirstPageMs: median(results.block),
      barePdfjsFirstPageMs: median(results.bare),
      ratio: median(results.block) / median(results.bare),
      raw: results,
    };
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
