// The author's road end to end, once in Chromium (browser mode) and once in the real studio window
// (desktop mode, Xvfb + WebKitWebDriver): the same steps, driven through each mode's own page API.

import { afterAll, beforeAll, describe, it } from 'vitest';
import { newRoad, ROAD_STEPS, type Road } from './authorRoad.ts';
import { studioWindowAvailable } from './editorDriver.ts';
import { openBrowserRoad, openDesktopRoad, type RoadDriver } from './roadDriver.ts';

const MODES: ReadonlyArray<{ mode: string; available: boolean; open: () => Promise<RoadDriver> }> = [
  { mode: 'in Chromium', available: true, open: openBrowserRoad },
  { mode: 'in the desktop window', available: studioWindowAvailable(), open: openDesktopRoad },
];

for (const { mode, available, open } of MODES) {
  describe.skipIf(!available)(`the author's road ${mode}`, () => {
    let road: Road;
    let started = 0;

    beforeAll(async () => {
      started = Date.now();
      road = newRoad(await open());
    });

    afterAll(async () => {
      await road?.driver.close();
      console.log(`the author's road ${mode}: ${((Date.now() - started) / 1000).toFixed(1)} s`);
    });

    // Each step starts where the one before ended: after a failure the rest have nothing to stand on.
    let broken = false;
    for (const step of ROAD_STEPS) {
      it(step.name, async (context) => {
        if (broken) context.skip();
        try {
          await step.run(road);
        } catch (error) {
          broken = true;
          throw error;
        }
      });
    }
  });
}
