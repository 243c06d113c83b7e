// The editor's model view, the same steps in Chromium and in the studio window: the sample's television
// opens full screen from the asset library, explodes, and names the part under the pointer.

import { expect } from 'vitest';
import type { EditorDriver } from './editorDriver.ts';

const DIALOG = '[role="dialog"][aria-label^="Fullscreen 3D model viewer for QLED TV"]';
const PART_LABEL = `document.querySelector('[data-testid="model-part-label"]')?.textContent`;

export async function explodeTheTelevision(d: EditorDriver, screenshot: string): Promise<void> {
  await d.click('nav button.nav-item[title="Assets"]');
  await d.waitFor(`document.querySelector('button[aria-label^="View QLED TV"]')`, 90_000);
  await d.click('button[aria-label^="View QLED TV"]');
  await d.waitFor(`document.querySelector('${DIALOG} [data-testid="model-canvas"][data-ready="true"]')`, 90_000);
  expect(await d.evaluate<string>(`return document.querySelector(args[0]).textContent;`, DIALOG)).toContain('Drag to rotate, scroll to zoom');
  await d.click({ css: `${DIALOG} button`, text: 'Show exploded view' });
  await d.waitFor(`document.querySelector('.model-hint')?.textContent === 'Hover over a part to see its name'`);

  // The parts glide apart over a few frames, and software rendering on a busy machine draws slowly:
  // point at a few places until one names its part.
  const box = await d.box(`${DIALOG} [data-testid="model-canvas"]`);
  let label = '';
  for (const fx of [0.5, 0.6, 0.4]) {
    await d.hover({ x: box.x + box.width * fx, y: box.y + box.height * 0.5 });
    label = await d
      .waitFor(PART_LABEL, 30_000)
      .then(() => d.evaluate<string>(`return ${PART_LABEL};`))
      .catch(() => '');
    if (label) break;
  }
  await d.screenshot(screenshot);
  expect(label).toMatch(/\S/);
  await d.press('Escape');
  await d.waitFor(`!document.querySelector('${DIALOG}')`);
}
