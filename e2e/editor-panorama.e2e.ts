// Editing on the panorama view in Chromium: markers stay under the pointer while dragged (also over the
// seam behind the viewer), a press that moves 3 px is a click and 5 px is not, locked markers stay put,
// and highlight corners are dragged, added and removed with a double press.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { screenshotDir, openEditorInBrowser, type EditorInBrowser } from './editorSupport.ts';
import { nextFrames, resumeEndlessAnimations, seekEndlessAnimations } from './chromium.ts';
import jpeg from 'jpeg-js';
import { makeEquirectJpeg } from './playerPictures.ts';
import { FLOOR_ARROW_FLOW_MS } from '../player/present/shapeGeometry.ts';

let editor: EditorInBrowser;
let page: Page;

const view = '[data-testid="panorama-view"]';
const marker = (label: string) => page.locator(`.pano-marker-anchor button[aria-label="${label}"]`);

interface Direction {
  yaw: number;
  pitch: number;
}

/** The colours of the special shapes, none of them in the test picture. */
const SHAPE_COLOURS = { ring: '#ff00ff', arrow: '#00e5ff', pointer: '#ff8800', sign: '#00ff00' } as const;

/** A scene looking at yaw 150 on a picture with a grid every 30°: markers on both sides of the seam and two highlights. */
function fixtureDocument(base: { areas: Array<{ id: string }> }, picture: string) {
  const areaId = base.areas[0].id;
  const info = (id: string, label: string, position: Direction, extra: Record<string, unknown> = {}) => ({ id, type: 'info', label, position, ...extra });
  return {
    ...base,
    id: 'project-panorama-editing',
    name: 'Panorama Editing',
    assets: [{ id: 'asset-grid', name: 'grid.jpg', kind: 'panorama', relativePath: 'assets/grid.jpg', mimeType: 'image/jpeg', sizeBytes: 1000, dataUrl: picture }],
    scenes: [
      {
        id: 'scene-grid',
        name: 'Grid',
        areaId,
        panoramaAssetId: 'asset-grid',
        initialView: { yaw: 150, pitch: 0, fov: 75 },
        hotspots: [
          info('seam', 'Seam point', { yaw: 165, pitch: 0 }),
          info('locked', 'Locked point', { yaw: 140, pitch: 24 }, { locked: true }),
          { id: 'link', type: 'navigation', label: 'To the hall', position: { yaw: 120, pitch: -20 }, targetSceneId: 'scene-hall' },
          info('quad', 'Quad', { yaw: 125, pitch: 10 }, {
            polygon: [
              { yaw: 115, pitch: 18 },
              { yaw: 135, pitch: 18 },
              { yaw: 135, pitch: 2 },
              { yaw: 115, pitch: 2 },
            ],
          }),
          info('tri', 'Triangle', { yaw: 150, pitch: -16 }, {
            polygon: [
              { yaw: 144, pitch: -10 },
              { yaw: 156, pitch: -10 },
              { yaw: 150, pitch: -24 },
            ],
          }),
        ],
      },
      { id: 'scene-hall', name: 'Hall', areaId, initialView: { yaw: 0, pitch: 0, fov: 75 }, hotspots: [] },
      {
        id: 'scene-shapes',
        name: 'Shapes',
        areaId,
        panoramaAssetId: 'asset-grid',
        initialView: { yaw: 45, pitch: -10, fov: 75 },
        hotspots: [
          { id: 'ring', type: 'navigation', label: 'Ring', navigationStyle: 'move', position: { yaw: 25, pitch: -30 }, iconColor: SHAPE_COLOURS.ring, targetSceneId: 'scene-hall' },
          { id: 'arrow', type: 'navigation', label: 'Arrow', navigationStyle: 'arrow', position: { yaw: 62, pitch: -28 }, iconColor: SHAPE_COLOURS.arrow, targetSceneId: 'scene-hall' },
          { id: 'pointer', type: 'navigation', label: 'Pointer', navigationStyle: 'pointer', position: { yaw: 75, pitch: 2 }, iconColor: SHAPE_COLOURS.pointer, targetSceneId: 'scene-hall' },
          info('sign', 'Sign', { yaw: 18, pitch: 2 }, { callout: { cardColor: SHAPE_COLOURS.sign, subtitle: 'Lobby' } }),
        ],
      },
    ],
    settings: { ...(base as { settings?: object }).settings, startSceneId: 'scene-grid' },
  };
}

type EditorWindow = {
  __orivexEditor: {
    getState(): { document: { scenes: Array<{ id: string; hotspots: Array<{ id: string; position: Direction; polygon?: Direction[] }> }> }; activeSceneId: string | null; selectedHotspotId: string | null };
    openDocument(document: unknown, path: string): void;
    setActiveScene(id: string): void;
    documents: { subscribe(listener: () => void): () => void };
  };
  __positions?: Direction[];
};

/** The hotspot as the document holds it now. */
function hotspotInDocument(id: string) {
  return page.evaluate((hotspotId) => {
    const state = (window as unknown as EditorWindow).__orivexEditor.getState();
    return state.document.scenes.flatMap((s) => s.hotspots).find((h) => h.id === hotspotId)!;
  }, id);
}

async function centreOf(selector: string | ReturnType<typeof marker>) {
  const box = (await (typeof selector === 'string' ? page.locator(selector) : selector).boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** Presses at `from`, moves in `steps` even steps by (dx, dy), releases. */
async function dragBy(from: { x: number; y: number }, dx: number, dy: number, steps = 12) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= steps; i += 1) await page.mouse.move(from.x + (dx * i) / steps, from.y + (dy * i) / steps);
  await page.mouse.up();
}

/** Waits for two drawn frames, so the view shows what the document now says. */
const settle = () => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

async function openFixture() {
  const base = await page.evaluate(() => (window as unknown as EditorWindow).__orivexEditor.getState().document as unknown as { areas: Array<{ id: string }> });
  const picture = `data:image/jpeg;base64,${makeEquirectJpeg('A', 2048, 1024).toString('base64')}`;
  await page.evaluate((document) => (window as unknown as EditorWindow).__orivexEditor.openDocument(document, ''), fixtureDocument(base, picture));
}

beforeAll(async () => {
  editor = await openEditorInBrowser();
  page = editor.page;
  await openFixture();
  await page.waitForFunction(() => document.querySelector('.scene-label-name')?.textContent === 'Grid');
  await page.waitForSelector(`${view}[data-ready="true"]`, { timeout: 30_000 });
  await settle();
});

afterAll(async () => {
  await editor?.close();
});

describe('markers on the panorama', () => {
  it('a marker dragged stays under the pointer where it was grabbed, and the document has its new place', async () => {
    const start = await centreOf(marker('Info: Seam point'));
    // Grabbed 6 px right of and 4 px below its centre; the first move (1 px) takes the grab offset.
    const grab = { x: start.x + 6, y: start.y + 4 };
    await page.mouse.move(grab.x, grab.y);
    await page.mouse.down();
    await page.mouse.move(grab.x + 1, grab.y);
    for (let i = 1; i <= 12; i += 1) await page.mouse.move(grab.x + 1 - (221 * i) / 12, grab.y + (90 * i) / 12);
    await page.mouse.up();
    await settle();
    const end = await centreOf(marker('Info: Seam point'));
    // The marker stands at radius 4.5 and the photo at 8: seen from the camera 0.1 off the centre they
    // part by a few pixels at most.
    expect(Math.abs(end.x - (start.x - 221))).toBeLessThan(4);
    expect(Math.abs(end.y - (start.y + 90))).toBeLessThan(4);
    const moved = await hotspotInDocument('seam');
    const node = marker('Info: Seam point');
    expect(Number(await node.getAttribute('data-yaw'))).toBeCloseTo(moved.position.yaw, 6);
    expect(moved.position.yaw).toBeLessThan(165);
    expect(moved.position.pitch).toBeLessThan(0);
    expect(await page.textContent('[data-testid="status-line"]')).toBe('Updated hotspot');
  });

  it('drags a marker over the seam behind the viewer continuously, reporting yaws within −180…180', async () => {
    await page.evaluate(() => {
      const w = window as unknown as EditorWindow;
      w.__positions = [];
      w.__orivexEditor.documents.subscribe(() => {
        const h = w.__orivexEditor.getState().document.scenes[0].hotspots.find((x) => x.id === 'seam');
        if (h) w.__positions!.push(h.position);
      });
    });
    const start = await centreOf(marker('Info: Seam point'));
    // Back up to the horizon, then far to the right: over yaw 180 to about −160.
    await dragBy(start, 480, -90, 30);
    await settle();
    const positions = await page.evaluate(() => (window as unknown as EditorWindow).__positions!);
    expect(positions.length).toBeGreaterThan(10);
    for (const p of positions) expect(Math.abs(p.yaw)).toBeLessThanOrEqual(180);
    for (let i = 1; i < positions.length; i += 1) {
      const step = (((positions[i].yaw - positions[i - 1].yaw + 540) % 360) - 180);
      expect(Math.abs(step)).toBeLessThan(8);
    }
    const last = positions[positions.length - 1];
    expect(last.yaw).toBeLessThan(-150);
    expect(positions.some((p) => p.yaw > 170)).toBe(true);
    await page.screenshot({ path: join(screenshotDir, 'editor-panorama-seam-drag.png') });
  });

  it('a locked marker is selected but not moved', async () => {
    const before = await hotspotInDocument('locked');
    await dragBy(await centreOf(marker('Info: Locked point')), 80, 40);
    await settle();
    expect((await hotspotInDocument('locked')).position).toEqual(before.position);
    expect(await page.evaluate(() => (window as unknown as EditorWindow).__orivexEditor.getState().selectedHotspotId)).toBe('locked');
  });

  it('a press that moves 3 px is a click that follows a link; 5 px is a drag that does not', async () => {
    const link = marker('Go: To the hall');
    await dragBy(await centreOf(link), 5, 0, 5);
    await settle();
    expect(await page.evaluate(() => (window as unknown as EditorWindow).__orivexEditor.getState().activeSceneId)).toBe('scene-grid');

    await dragBy(await centreOf(link), 3, 0, 3);
    await page.waitForFunction(() => (window as unknown as EditorWindow).__orivexEditor.getState().activeSceneId === 'scene-hall');
    await page.evaluate(() => (window as unknown as EditorWindow).__orivexEditor.setActiveScene('scene-grid'));
    await page.waitForSelector(`${view}[data-ready="true"]`, { timeout: 30_000 });
    await settle();
  });
});

describe('placing', () => {
  it('a click in placement mode places the hotspot where its marker then appears', async () => {
    const ids = async () => (await page.evaluate(() => (window as unknown as EditorWindow).__orivexEditor.getState().document.scenes[0].hotspots.map((h) => h.id)));
    const before = await ids();
    await page.click('[data-testid="hotspot-palette"] button[title="A popup with text (and an optional 3D view)"]');
    await page.waitForSelector(`${view}.placing`);
    // The centre of a view looking at yaw 150, pitch 0.
    const canvas = (await page.locator(`${view} canvas`).boundingBox())!;
    const click = { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2 };
    await page.mouse.click(click.x, click.y);
    await page.waitForFunction((n) => (window as unknown as EditorWindow).__orivexEditor.getState().document.scenes[0].hotspots.length > n, before.length);
    await settle();
    const placedId = (await ids()).find((id) => !before.includes(id))!;
    const placed = await hotspotInDocument(placedId);
    expect(placed.position).toEqual({ yaw: 150, pitch: 0 });
    // Within the whole-degree rounding of a new hotspot (half a degree is about 5 px here) and the
    // parallax of a marker at radius 4.5 against the photo at 8, seen from the camera 0.1 off the centre.
    const shown = await centreOf(page.locator(`.pano-marker-anchor button[data-hotspot-id="${placedId}"]`));
    expect(Math.abs(shown.x - click.x)).toBeLessThan(8);
    expect(Math.abs(shown.y - click.y)).toBeLessThan(8);
    expect(await page.locator(`${view}.placing`).count()).toBe(0);
    await page.screenshot({ path: join(screenshotDir, 'editor-panorama-placed.png') });
  });
});

describe('highlight shapes', () => {
  const handle = (label: string) => page.locator(`.pano-pins button[aria-label="${label}"]`);

  /** Selects a highlight by clicking inside it, a few pixels off its label. */
  async function selectShape(id: string, label: string) {
    const centre = await centreOf(`.viewer-hotspot-polygon-label:has-text("${label}")`);
    await page.mouse.click(centre.x, centre.y + 12);
    await page.waitForFunction((hotspotId) => (window as unknown as EditorWindow).__orivexEditor.getState().selectedHotspotId === hotspotId, id);
    await settle();
  }

  it('selecting a shape shows a handle at every corner and at every edge middle', async () => {
    await selectShape('quad', 'Quad');
    expect(await page.locator('.pano-pins .pano-corner-handle').count()).toBe(4);
    expect(await page.locator('.pano-pins .pano-add-handle').count()).toBe(4);
    expect(await handle('Corner 1 - drag to reshape, double-click to remove').getAttribute('title')).toBe('Drag to reshape - double-click to remove');
    await page.screenshot({ path: join(screenshotDir, 'editor-panorama-highlight-selected.png') });
  });

  it('dragging a corner moves that corner under the pointer', async () => {
    const corner = handle('Corner 2 - drag to reshape, double-click to remove');
    const start = await centreOf(corner);
    await dragBy(start, 60, -40);
    await settle();
    const end = await centreOf(corner);
    expect(Math.abs(end.x - (start.x + 60))).toBeLessThan(3);
    expect(Math.abs(end.y - (start.y - 40))).toBeLessThan(3);
    const quad = await hotspotInDocument('quad');
    expect(quad.polygon).toHaveLength(4);
    expect(quad.polygon![1].yaw).toBeGreaterThan(135);
    expect(quad.polygon![1].pitch).toBeGreaterThan(18);
    expect(quad.polygon![0]).toEqual({ yaw: 115, pitch: 18 });
    expect(await page.textContent('[data-testid="status-line"]')).toBe('Updated hotspot highlight');
  });

  it('an add handle inserts a corner after the edge’s first corner and drags it', async () => {
    await dragBy(await centreOf(handle('Add a corner here').first()), 0, -30);
    await settle();
    const quad = await hotspotInDocument('quad');
    expect(quad.polygon).toHaveLength(5);
    expect(quad.polygon![1].pitch).toBeGreaterThan(18);
    expect(await page.locator('.pano-pins .pano-corner-handle').count()).toBe(5);
  });

  it('a double press removes a corner of a shape with more than three, never of a triangle', async () => {
    const second = handle('Corner 2 - drag to reshape, double-click to remove');
    const at = await centreOf(second);
    await page.mouse.click(at.x, at.y);
    await page.mouse.click(at.x, at.y);
    await settle();
    expect((await hotspotInDocument('quad')).polygon).toHaveLength(4);
    expect(await page.textContent('[data-testid="status-line"]')).toBe('Removed a highlight corner');
    await page.screenshot({ path: join(screenshotDir, 'editor-panorama-corner-removed.png') });

    await selectShape('tri', 'Triangle');
    const corner = await centreOf(handle('Corner 1 - drag to reshape, double-click to remove'));
    await page.mouse.click(corner.x, corner.y);
    await page.mouse.click(corner.x, corner.y);
    await settle();
    expect((await hotspotInDocument('tri')).polygon).toHaveLength(3);
  });

  it('dragging inside a selected shape moves all its corners together', async () => {
    const before = (await hotspotInDocument('tri')).polygon!;
    const centre = await centreOf('.viewer-hotspot-polygon-label:has-text("Triangle")');
    await dragBy({ x: centre.x, y: centre.y + 12 }, -50, 0);
    await settle();
    const after = (await hotspotInDocument('tri')).polygon!;
    const shifts = after.map((p, i) => p.yaw - before[i].yaw);
    expect(shifts[0]).toBeLessThan(-2);
    for (const shift of shifts) expect(shift).toBeCloseTo(shifts[0], 0);
    after.forEach((p, i) => expect(p.pitch).toBeCloseTo(before[i].pitch, 0));
  });
});

describe('focus requests', () => {
  it('a request with a new id turns the view there; the same id again does not', async () => {
    type Camera = { camera: { get(): { yaw: number; pitch: number } }; ui: { set(patch: object): void } };
    const pose = () => page.evaluate(() => ((window as unknown as { __orivexEditor: Camera }).__orivexEditor.camera.get()));
    const request = (id: string, yaw: number, pitch: number) =>
      page.evaluate(([i, y, p]) => (window as unknown as { __orivexEditor: Camera }).__orivexEditor.ui.set({ focusRequest: { id: i, yaw: y, pitch: p } }), [id, yaw, pitch] as const);

    await request('turn-1', -100, 20);
    await page.waitForFunction(() => {
      const p = (window as unknown as { __orivexEditor: Camera }).__orivexEditor.camera.get();
      return Math.abs(p.yaw + 100) < 0.01 && Math.abs(p.pitch - 20) < 0.01;
    }, undefined, { timeout: 10_000 });
    await page.screenshot({ path: join(screenshotDir, 'editor-panorama-focused.png') });

    // The same request again (another object, same id) leaves the view where it is.
    await request('turn-1', 60, 0);
    // A turn would have started within a few frames.
    await nextFrames(page, 5);
    const after = await pose();
    expect(after.yaw).toBeCloseTo(-100, 1);
    expect(after.pitch).toBeCloseTo(20, 1);
  });
});

/** Opens the scene of floor markers and landmarks (it keeps the view of the last visit). */
async function showShapesScene() {
  await page.evaluate(() => (window as unknown as EditorWindow).__orivexEditor.setActiveScene('scene-shapes'));
  await page.waitForFunction(() => document.querySelector('.scene-label-name')?.textContent === 'Shapes');
  await page.waitForSelector(`${view}[data-ready="true"]`, { timeout: 30_000 });
  await marker('Move to: Ring').waitFor();
  await settle();
}

describe('floor markers and landmarks', () => {
  type Box = { x: number; y: number; width: number; height: number };
  /** How many pixels of a box in the screenshot are near a colour. */
  function pixelsNear(shot: { width: number; data: Uint8Array }, box: Box, hex: string): number {
    const colour = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
    let count = 0;
    for (let y = Math.floor(box.y); y < box.y + box.height; y++) {
      for (let x = Math.floor(box.x); x < box.x + box.width; x++) {
        const i = (y * shot.width + x) * 4;
        if (Math.hypot(shot.data[i]! - colour[0]!, shot.data[i + 1]! - colour[1]!, shot.data[i + 2]! - colour[2]!) < 70) count++;
      }
    }
    return count;
  }

  beforeAll(showShapesScene);

  it('draws each shape in the player\'s look where it stands, floor shapes lying flat', async () => {
    await page.screenshot({ path: join(screenshotDir, 'editor-panorama-shapes.png') });
    const shapes = [
      ['Move to: Ring', SHAPE_COLOURS.ring],
      ['Go to: Arrow', SHAPE_COLOURS.arrow],
      ['Go to: Pointer', SHAPE_COLOURS.pointer],
      ['Landmark: Sign', SHAPE_COLOURS.sign],
    ] as const;
    const boxes = await Promise.all(shapes.map(async ([label]) => (await marker(label).boundingBox())!));
    // The floor arrow's chevrons fade in and out as they flow: each shape counts at its best of a few
    // screenshots spread over one flow.
    const best = shapes.map(() => 0);
    for (let sample = 0; sample < 6; sample++) {
      await seekEndlessAnimations(page, (FLOOR_ARROW_FLOW_MS * sample) / 6);
      const shot = jpeg.decode(await page.screenshot({ type: 'jpeg', quality: 95 }), { useTArray: true });
      shapes.forEach(([, colour], i) => (best[i] = Math.max(best[i]!, pixelsNear(shot, boxes[i]!, colour))));
    }
    await resumeEndlessAnimations(page);
    shapes.forEach(([label], i) => {
      expect(boxes[i], label).toBeTruthy();
      expect(best[i], label).toBeGreaterThan(80);
    });
    // Lying on the floor, seen from above at an angle: wider than deep.
    const ring = (await marker('Move to: Ring').boundingBox())!;
    expect(ring.width).toBeGreaterThan(ring.height * 1.3);
    // The landmark's pin (its bottom) stands on its point, the card above it.
    const sign = (await marker('Landmark: Sign').boundingBox())!;
    const pin = await centreOf(page.locator('.pano-marker-anchor .viewer-landmark-pin'));
    expect(pin.y).toBeGreaterThan(sign.y + sign.height - 20);
  });

  it.each([
    ['Move to: Ring', 'ring'],
    ['Go to: Arrow', 'arrow'],
    ['Go to: Pointer', 'pointer'],
    ['Landmark: Sign', 'sign'],
  ])('%s is selected and dragged like any marker', async (label, id) => {
    const before = await hotspotInDocument(id);
    const node = marker(label);
    const box = (await node.boundingBox())!;
    // The landmark is grabbed by its card, the others at their middle.
    await dragBy({ x: box.x + Math.min(box.width / 2, 30), y: box.y + Math.min(box.height / 2, 20) }, 60, 0);
    await settle();
    expect(await page.evaluate(() => (window as unknown as EditorWindow).__orivexEditor.getState().selectedHotspotId)).toBe(id);
    expect(await node.getAttribute('class')).toContain('selected');
    const after = await hotspotInDocument(id);
    expect(after.position.yaw).toBeGreaterThan(before.position.yaw + 2);
  });
});

describe('the hotspot context menu', () => {
  const menu = '[data-testid="hotspot-menu"]';
  const hotspotIds = () => page.evaluate(() => (window as unknown as EditorWindow).__orivexEditor.getState().document.scenes.find((s) => s.id === 'scene-shapes')!.hotspots.map((h) => h.id));
  beforeAll(showShapesScene);
  const openMenuOn = async (label: string) => {
    await marker(label).click({ button: 'right', position: { x: 20, y: 10 } });
    await page.waitForSelector(menu);
  };

  it('opens on a right click with the hotspot selected, moves by the arrow keys and closes with Escape', async () => {
    await page.evaluate(() => (window as unknown as { __orivexEditor: { selectHotspot(id: string | null): void } }).__orivexEditor.selectHotspot(null));
    await openMenuOn('Go to: Pointer');
    expect(await page.evaluate(() => (window as unknown as EditorWindow).__orivexEditor.getState().selectedHotspotId)).toBe('pointer');
    expect(await page.locator(`${menu} [role="menuitem"]`).allTextContents()).toEqual([
      ' Move to the middle of the view',
      ' Duplicate here',
      ' Lock hotspot',
      // Deleting carries the key the shortcut table gives it.
      ' Delete hotspotDelete',
    ]);
    expect(await page.getAttribute(`${menu} [role="menuitem"]:has-text("Delete hotspot")`, 'aria-keyshortcuts')).toBe('Delete');
    const focused = () => page.evaluate(() => document.activeElement?.textContent?.trim());
    expect(await focused()).toBe('Move to the middle of the view');
    await page.keyboard.press('ArrowUp');
    expect(await focused()).toBe('Delete hotspotDelete');
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowDown');
    expect(await focused()).toBe('Duplicate here');
    await page.screenshot({ path: join(screenshotDir, 'editor-panorama-hotspot-menu.png') });
    await page.keyboard.press('Escape');
    await page.waitForSelector(menu, { state: 'detached' });
    // Escape closed the menu only: the hotspot stays selected, and its marker has the keyboard again.
    expect(await page.evaluate(() => (window as unknown as EditorWindow).__orivexEditor.getState().selectedHotspotId)).toBe('pointer');
    expect(await page.evaluate(() => (document.activeElement as HTMLElement | null)?.dataset.hotspotId)).toBe('pointer');
  });

  it('opens from the keyboard on a focused marker and locks the hotspot', async () => {
    await marker('Go to: Pointer').focus();
    await page.keyboard.press('Shift+F10');
    await page.waitForSelector(menu);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.waitForSelector(menu, { state: 'detached' });
    expect((await hotspotInDocument('pointer') as { locked?: boolean }).locked).toBe(true);
    expect(await page.textContent('[data-testid="status-line"]')).toBe('Updated hotspot options');
  });

  it('duplicates a hotspot here and deletes one after its confirmation', async () => {
    const before = await hotspotIds();
    await openMenuOn('Go to: Pointer');
    await page.click(`${menu} [role="menuitem"]:has-text("Duplicate here")`);
    await page.waitForFunction((n) => (window as unknown as EditorWindow).__orivexEditor.getState().document.scenes.find((s) => s.id === 'scene-shapes')!.hotspots.length === n + 1, before.length);
    const copyId = (await hotspotIds()).find((id) => !before.includes(id))!;
    expect(await page.textContent('[data-testid="status-line"]')).toBe('Duplicated the hotspot');
    await marker('Go to: Pointer copy').waitFor();

    await openMenuOn('Go to: Pointer copy');
    await page.click(`${menu} [role="menuitem"]:has-text("Delete hotspot")`);
    await page.click('[role="dialog"] button:has-text("Delete")');
    await page.waitForFunction((id) => !(window as unknown as EditorWindow).__orivexEditor.getState().document.scenes.some((s) => s.hotspots.some((h) => h.id === id)), copyId);
    expect(await page.textContent('[data-testid="status-line"]')).toBe('Deleted hotspot');
  });

  it('moves a hotspot to the middle of the view', async () => {
    const pose = await page.evaluate(() => (window as unknown as { __orivexEditor: { camera: { get(): Direction } } }).__orivexEditor.camera.get());
    await openMenuOn('Landmark: Sign');
    await page.click(`${menu} [role="menuitem"]:has-text("Move to the middle of the view")`);
    await page.waitForFunction(() => document.querySelector('[data-testid="status-line"]')?.textContent === 'Moved the hotspot to the middle of the view');
    expect((await hotspotInDocument('sign')).position).toEqual({ yaw: Math.round(pose.yaw), pitch: Math.round(pose.pitch) });
  });
});
