// The editor's model view in Chromium: the sample's television opens full screen from the asset
// library, explodes, and names the part under the pointer.

import { afterAll, beforeAll, describe, it } from 'vitest';
import { join } from 'node:path';
import { screenshotDir, openEditorInBrowser, type EditorInBrowser } from './editorSupport.ts';
import { playwrightDriver } from './editorDriver.ts';
import { explodeTheTelevision } from './modelViewRoad.ts';

let editor: EditorInBrowser;

beforeAll(async () => {
  editor = await openEditorInBrowser({ context: { viewport: { width: 1280, height: 800 } }, readyTimeoutMs: 60_000 });
});

afterAll(async () => {
  await editor?.close();
});

describe('model view', () => {
  it("opens the sample's television full screen, explodes it and names the part under the pointer", async () => {
    await explodeTheTelevision(playwrightDriver(editor.page), join(screenshotDir, 'editor-model-exploded.png'));
  }, 240_000);
});
