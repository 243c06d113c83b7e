// A small page that carries the player's library texts and stylesheet and offers the information
// panel's document and model blocks on `window.viewers`, so they can be driven in a browser on their
// own. Shared by the viewers' end-to-end test and the document benchmark.

import { build } from 'esbuild';
import {
  bufferGeometryUtilsSource,
  gltfLoaderSource,
  pdfjsMainSource,
  pdfjsWorkerSource,
  playerStylesheet,
  threeModuleSource,
} from '../player/dist/playerAssets.js';
import { jsonForInlineScript } from '../player/generator/escape.ts';
import { ROOT } from './playerPackage.ts';

const ENTRY = `
import { mount as mountDocument } from './player/runtime/features/panels/pdf/index.ts';
import { mount as mountModel } from './player/runtime/features/panels/model/index.ts';
window.viewers = { mountDocument, mountModel };
`;

async function viewersScript(): Promise<string> {
  const result = await build({
    stdin: { contents: ENTRY, resolveDir: ROOT, loader: 'ts', sourcefile: 'viewers-entry.ts' },
    bundle: true,
    format: 'iife',
    platform: 'browser',
    target: 'es2020',
    write: false,
    logLevel: 'warning',
  });
  return result.outputFiles[0]!.text;
}

/** The page; without pdf.js when `withPdfjs` is false (as in a tour without documents). */
export async function viewersPage(options: { withPdfjs?: boolean } = {}): Promise<string> {
  const withPdfjs = options.withPdfjs !== false;
  const constants = {
    threeModuleSource,
    gltfLoaderSource,
    bufferGeometryUtilsSource,
    pdfjsMainSource: withPdfjs ? pdfjsMainSource : '',
    pdfjsWorkerSource: withPdfjs ? pdfjsWorkerSource : '',
  };
  return `<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>viewers</title>
<style>${playerStylesheet}</style>
<style>
body{margin:0;background:#334155;font-family:system-ui,sans-serif}
#message{position:static;opacity:1;visibility:visible;transform:none;width:560px;max-height:none;margin:20px;padding:16px;background:#0f172a}
#message.document-fullscreen-open,#message.model-fullscreen-open{position:fixed;inset:0;width:auto;margin:0;padding:0}
#host{height:100%}
</style>
</head>
<body>
<div id="message"><div id="host" class="panel-viewer"></div></div>
<script>
${Object.entries(constants).map(([name, text]) => `const ${name} = ${jsonForInlineScript(text)};`).join('\n')}
</script>
<script>${await viewersScript()}</script>
</body>
</html>
`;
}
