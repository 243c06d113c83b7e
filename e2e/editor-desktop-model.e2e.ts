// The editor's model view in the real studio window (Xvfb + WebKitWebDriver driving orivex-studio): the
// sample's television opens full screen from the asset library, explodes, and names the part under the
// pointer — the same steps as in Chromium.

import { afterAll, beforeAll, describe, it } from 'vitest';
import { join } from 'node:path';
import { screenshotDir } from './editorSupport.ts';
import { openStudioWindow, studioWindowAvailable, type StudioWindow } from './editorDriver.ts';
import { explodeTheTelevision } from './modelViewRoad.ts';

describe.skipIf(!studioWindowAvailable())('model view in the studio window', () => {
  let studio: StudioWindow;

  beforeAll(async () => {
    studio = await openStudioWindow();
  });

  afterAll(async () => {
    await studio?.close();
  });

  it("opens the sample's television full screen, explodes it and names the part under the pointer", async () => {
    await explodeTheTelevision(studio.driver, join(screenshotDir, 'editor-desktop-model-exploded.png'));
  }, 240_000);
});
