// The author's road, written once for both drivers: a new author imports two panoramas, places a
// navigation hotspot with a click, drags it over the ±180° seam, links it and picks its arrival view,
// adds an info hotspot with a picture, turns it into a highlight and drags a corner, undoes and redoes,
// saves, restarts, finds it all again and exports; the exported tour in Chromium shows the hotspots
// where they were placed and follows the link.

import { expect } from 'vitest';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import jpeg from 'jpeg-js';
import type { Page } from 'playwright-core';
import { screenshotDir, serveFolder as servePlainly } from './editorSupport.ts';
import { makeEquirectJpeg } from './playerPictures.ts';
import { launchChromium, orivexBinary, serveFolder as serveWithStudio } from './playerPackage.ts';
import { colourCount, near, orangeish, projectDirection, saveScreenshot, type View } from './playerScreens.ts';
import type { Point } from './editorDriver.ts';
import type { RoadDriver } from './roadDriver.ts';

interface Direction {
  yaw: number;
  pitch: number;
}

interface RoadHotspot {
  id: string;
  type: string;
  label: string;
  position: Direction;
  targetSceneId?: string;
  targetView?: View;
  imageAssetId?: string;
  polygon?: Direction[];
}

interface RoadScene {
  id: string;
  name: string;
  initialView: View;
  hotspots: RoadHotspot[];
}

/** What the road learns on its way and checks again later. */
export interface Road {
  driver: RoadDriver;
  /** The side of the seam the author turned to: 1 looking towards +180, −1 towards −180. */
  side: number;
  navigationId: string;
  infoId: string;
  arrival: View | null;
  startingView: View | null;
  /** The rectangle the info hotspot got as it became a highlight. */
  turnedPolygon: Direction[];
  /** The scenes as the author left them before the restart. */
  scenes: RoadScene[];
  packageDir: string;
}

export function newRoad(driver: RoadDriver): Road {
  return { driver, side: 1, navigationId: '', infoId: '', arrival: null, startingView: null, turnedPolygon: [], scenes: [], packageDir: '' };
}

// ---------------------------------------------------------------------------------------------------
// Page reading and input, the same for both drivers

type EditorWindow = {
  __orivexEditor: {
    getState(): { document: { name: string; scenes: RoadScene[]; assets: Array<{ id: string; name: string }> }; activeSceneId: string; selectedHotspotId: string | null };
    camera: { get(): View };
  };
};

async function waitUntil<A>(road: Road, what: string, test: (arg: A) => unknown, arg?: A, timeoutMs = 20_000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (!(await road.driver.run(test, arg))) {
    if (Date.now() > end) throw new Error(`Timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const statusLine = (road: Road) => road.driver.run(() => document.querySelector('[data-testid="status-line"]')?.textContent ?? '');
const titleShown = (road: Road) => road.driver.run(() => document.querySelector('[data-testid="document-title"]')?.textContent ?? '');

function waitStatus(road: Road, text: string | RegExp, timeoutMs = 20_000): Promise<void> {
  const source = typeof text === 'string' ? { exact: text } : { pattern: text.source };
  return waitUntil(
    road,
    `the status "${text}"`,
    ({ exact, pattern }: { exact?: string; pattern?: string }) => {
      const shown = document.querySelector('[data-testid="status-line"]')?.textContent ?? '';
      return exact !== undefined ? shown === exact : new RegExp(pattern!).test(shown);
    },
    source,
    timeoutMs,
  );
}

/** The centre of the first visible element matching the selector (and holding the text), scrolled into view. */
async function centreOf(road: Road, selector: string, text?: string): Promise<Point> {
  let found: Point | null = null;
  const end = Date.now() + 15_000;
  while (!found) {
    found = await road.driver.run(
      ({ selector: css, text: wanted }: { selector: string; text: string | null }) => {
        const element = [...document.querySelectorAll<HTMLElement>(css)].find(
          (e) => e.getClientRects().length > 0 && (wanted === null || (e.textContent ?? '').trim() === wanted),
        );
        if (!element) return null;
        element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        const box = element.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
      },
      { selector, text: text ?? null },
    );
    if (!found && Date.now() > end) throw new Error(`No ${selector} ${text ?? ''} on the page`);
    if (!found) await new Promise((r) => setTimeout(r, 100));
  }
  return found;
}

/** For each element matching the selector: "reached" when a press in its middle reaches it, else what covers it. */
function reachable(road: Road, selector: string): Promise<string[]> {
  return road.driver.run(
    (css) =>
      [...document.querySelectorAll<HTMLElement>(css)].map((element) => {
        const box = element.getBoundingClientRect();
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        if (hit !== null && (hit === element || element.contains(hit))) return 'reached';
        return hit ? `${hit.tagName.toLowerCase()}.${[...hit.classList].join('.')} at ${Math.round(box.left + box.width / 2)},${Math.round(box.top + box.height / 2)}` : 'nothing';
      }),
    selector,
  );
}

const screenshot = (road: Road, name: string) => road.driver.editor.screenshot(join(screenshotDir, `road-${road.driver.editor.mode}-${name}.png`));

/** A real click in the middle of an element. */
async function press(road: Road, selector: string, text?: string): Promise<void> {
  await road.driver.editor.clickAt(await centreOf(road, selector, text));
}

/** Types a value into a text field or picks an option, as the field's own events report it. */
function setValue(road: Road, selector: string, value: string): Promise<void> {
  return road.driver.run(
    ({ selector: css, value: next }: { selector: string; value: string }) => {
      const element = document.querySelector<HTMLInputElement | HTMLSelectElement>(css);
      if (!element) throw new Error(`No ${css}`);
      const prototype = element instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(prototype, 'value')!.set!.call(element, next);
      element.dispatchEvent(new Event('input', { bubbles: true }));
      element.dispatchEvent(new Event('change', { bubbles: true }));
    },
    { selector, value },
  );
}

const properties = '[data-testid="hotspot-properties"]';

/** Opens a tab of the selected hotspot's properties. */
const openTab = (road: Road, title: string) => press(road, `${properties} [role="tab"]`, title);

function editorState(road: Road) {
  return road.driver.run(() => {
    const state = (window as unknown as EditorWindow).__orivexEditor.getState();
    // As the document is written (a −0 reads 0), the same in both drivers.
    return JSON.parse(JSON.stringify({
      name: state.document.name,
      scenes: state.document.scenes.map((s) => ({ id: s.id, name: s.name, initialView: s.initialView, hotspots: s.hotspots })),
      assets: state.document.assets.map((a) => ({ id: a.id, name: a.name })),
      activeSceneId: state.activeSceneId,
      selectedHotspotId: state.selectedHotspotId,
    })) as {
      name: string;
      scenes: RoadScene[];
      assets: Array<{ id: string; name: string }>;
      activeSceneId: string;
      selectedHotspotId: string | null;
    };
  });
}

const cameraPose = (road: Road) => road.driver.run(() => (window as unknown as EditorWindow).__orivexEditor.camera.get());

async function hotspotNow(road: Road, id: string): Promise<RoadHotspot> {
  const hotspot = (await editorState(road)).scenes.flatMap((s) => s.hotspots).find((h) => h.id === id);
  if (!hotspot) throw new Error(`No hotspot ${id}`);
  return hotspot;
}

/** The panorama canvas on screen. */
const canvasBox = (road: Road) =>
  road.driver.run(() => {
    const box = document.querySelector('[data-testid="panorama-view"] canvas')!.getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height };
  });

const waitViewReady = (road: Road) => waitUntil(road, 'the panorama view', () => document.querySelector('[data-testid="panorama-view"][data-ready="true"]'), null, 30_000);

/** Waits for two drawn frames, so the view shows what the document now says. */
const settle = (road: Road) => road.driver.run(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

const wrap = (yaw: number) => ((((yaw + 180) % 360) + 360) % 360) - 180;

/** The screen point of a direction in the editor's view as it looks now. */
async function viewPoint(road: Road, at: Direction): Promise<Point> {
  const box = await canvasBox(road);
  const shown = projectDirection(at.yaw, at.pitch, await cameraPose(road), box);
  return { x: box.left + shown.left, y: box.top + shown.top };
}

/** A drag in even steps. */
function path(from: Point, dx: number, dy: number, steps = 12): Point[] {
  return Array.from({ length: steps + 1 }, (_, i) => ({ x: from.x + (dx * i) / steps, y: from.y + (dy * i) / steps }));
}

/** Waits until the view has stopped turning (it eases out over frames after a drag); answers its pose. */
function stillPose(road: Road): Promise<View> {
  return road.driver.run(
    () =>
      new Promise<View>((done) => {
        const camera = (window as unknown as EditorWindow).__orivexEditor.camera;
        let last = camera.get();
        let frames = 0;
        const look = () => {
          const now = camera.get();
          const still = Math.abs(now.yaw - last.yaw) < 0.02 && Math.abs(now.pitch - last.pitch) < 0.02;
          if ((still && frames > 1) || frames > 900) done(now);
          else requestAnimationFrame(look);
          last = now;
          frames += 1;
        };
        requestAnimationFrame(look);
      }),
  );
}

/** Drags the bare panorama sideways, as an author looks around (a drag to the left turns the view right). */
async function dragPicture(road: Road, dx: number): Promise<void> {
  const box = await canvasBox(road);
  // Below the markers placed on the way and above the banners at the foot of the view.
  const from = { x: box.left + box.width / 2 - dx / 2, y: box.top + box.height * 0.72 };
  await road.driver.editor.drag(path(from, dx, 0, 8));
}

async function lookAround(road: Road, dx: number): Promise<View> {
  await dragPicture(road, dx);
  return stillPose(road);
}

/** Turns round to look at the seam behind the start (within 10° of it); answers the pose. */
async function faceTheSeam(road: Road): Promise<View> {
  let pose = await stillPose(road);
  const box = await canvasBox(road);
  // The picture follows the pointer: a drag over the view's height turns it 0.45 of a full turn.
  const pixelsPerDegree = box.height / (360 * 0.45);
  for (let i = 0; i < 3 && Math.abs(pose.yaw) < 170; i += 1) {
    let dx = -(pose.yaw >= 0 ? 180 - pose.yaw : -180 - pose.yaw) * pixelsPerDegree;
    while (Math.abs(dx) >= 1) {
      const part = Math.max(-0.8 * box.width, Math.min(0.8 * box.width, dx));
      await dragPicture(road, part);
      dx -= part;
    }
    pose = await stillPose(road);
  }
  expect(Math.abs(pose.yaw)).toBeGreaterThanOrEqual(170);
  return pose;
}

const markerSelector = (id: string) => `.pano-marker-anchor button[data-hotspot-id="${id}"]`;

// ---------------------------------------------------------------------------------------------------
// The steps

const ATRIUM = makeEquirectJpeg('A', 1024, 512);
const HALL = makeEquirectJpeg('B', 1024, 512);
const POSTER = makeEquirectJpeg('C', 640, 320);
/** Where the navigation hotspot is placed: this far before the seam, below the horizon. */
const BEFORE_SEAM = 12;
const PLACED_PITCH = -8;
const STARTING_VIEW_SET = 'Saved the starting view for Atrium';

export const ROAD_STEPS: ReadonlyArray<{ name: string; run(road: Road): Promise<void> }> = [
  {
    name: 'a new author starts a project and imports two panoramas',
    async run(road) {
      expect(await titleShown(road)).toBe('Orivex Studio Showcase');
      await press(road, 'button[title="New project"]');
      await centreOf(road, '.modal input');
      await setValue(road, '.modal input', 'Road Tour');
      await press(road, '.modal button.btn-primary');
      await waitStatus(road, 'New project created');
      expect(await titleShown(road)).toBe('Road Tour');

      // Named in the order given: the studio's own dialog lists (and so returns) the files by name.
      await road.driver.chooseFiles(() => press(road, 'button', 'Upload 360 photos'), [
        { name: 'Atrium.jpg', bytes: ATRIUM },
        { name: 'Hall.jpg', bytes: HALL },
      ]);
      await waitStatus(road, 'Imported 2 panoramas', 60_000);
      expect((await editorState(road)).scenes.map((s) => s.name)).toEqual(['Atrium', 'Hall']);
      for (const side of ['Show the project explorer', 'Show properties']) {
        if (await road.driver.run((label) => document.querySelector(`button[aria-label="${label}"]`) !== null, side)) await press(road, `button[aria-label="${side}"]`);
      }
      await waitViewReady(road);
      await settle(road);
      await screenshot(road, '1-imported');
    },
  },
  {
    name: 'places a navigation hotspot by clicking the panorama near the seam behind the start',
    async run(road) {
      road.side = Math.sign((await faceTheSeam(road)).yaw);
      const aim = { yaw: road.side * (180 - BEFORE_SEAM), pitch: PLACED_PITCH };

      await press(road, '[data-testid="hotspot-palette"] button', 'Navigate');
      await waitUntil(road, 'the placement banner', () => document.querySelector('[data-testid="placement-banner"]')?.textContent?.includes('Click panorama to place navigation point'));
      await road.driver.editor.clickAt(await viewPoint(road, aim));
      await waitStatus(road, 'Placed hotspot Hall');
      const state = await editorState(road);
      road.navigationId = state.selectedHotspotId!;
      const placed = await hotspotNow(road, road.navigationId);
      expect(placed).toMatchObject({ type: 'navigation', label: 'Hall', targetSceneId: state.scenes[1]!.id });
      expect(Math.abs(placed.position.yaw - aim.yaw)).toBeLessThanOrEqual(2);
      expect(Math.abs(placed.position.pitch - aim.pitch)).toBeLessThanOrEqual(2);
      await waitUntil(road, 'the new marker', (css) => document.querySelector(css), markerSelector(road.navigationId));
      await screenshot(road, '2-placed');
    },
  },
  {
    name: 'drags the navigation hotspot across the ±180° seam',
    async run(road) {
      const start = await centreOf(road, markerSelector(road.navigationId));
      // Twice the distance to the seam, onwards in the same turn: it ends as far behind the seam.
      const target = await viewPoint(road, { yaw: -road.side * (180 - BEFORE_SEAM), pitch: PLACED_PITCH });
      const dx = target.x - start.x;
      // Grabbed a little off its middle; the marker takes its grab offset on the first, 1 px move.
      const grab = { x: start.x + 3, y: start.y + 2 };
      await road.driver.editor.drag([grab, ...path({ x: grab.x + 1, y: grab.y }, dx - 1, 0, 16)]);
      await settle(road);
      await waitStatus(road, 'Updated hotspot');
      const moved = await hotspotNow(road, road.navigationId);
      expect(Math.abs(moved.position.yaw - -road.side * (180 - BEFORE_SEAM))).toBeLessThanOrEqual(2);
      expect(Math.abs(moved.position.pitch - PLACED_PITCH)).toBeLessThanOrEqual(2);
      // The marker stayed under the pointer.
      const end = await centreOf(road, markerSelector(road.navigationId));
      expect(Math.abs(end.x - (start.x + dx))).toBeLessThan(6);
      expect(Math.abs(end.y - start.y)).toBeLessThan(6);
      await screenshot(road, '3-over-the-seam');

      // The tour is to open looking here.
      const pose = await stillPose(road);
      await press(road, 'button[aria-label="Set as starting view"]');
      await waitStatus(road, STARTING_VIEW_SET);
      road.startingView = (await editorState(road)).scenes[0]!.initialView;
      expect(Math.abs(wrap(road.startingView.yaw - pose.yaw))).toBeLessThanOrEqual(1);
    },
  },
  {
    name: 'links it to the other scene and picks its arrival view there',
    async run(road) {
      await openTab(road, 'Destination');
      const hall = (await editorState(road)).scenes[1]!;
      const goesTo = `${properties} label.field:first-of-type select`;
      // The other scene is the only one to go to, and the new hotspot already goes there.
      expect(await road.driver.run((css) => [...document.querySelector<HTMLSelectElement>(css)!.options].map((o) => o.text), goesTo)).toEqual(['Hall']);
      expect(await road.driver.run((css) => document.querySelector<HTMLSelectElement>(css)!.value, goesTo)).toBe(hall.id);
      expect((await hotspotNow(road, road.navigationId)).targetSceneId).toBe(hall.id);

      await press(road, `${properties} button`, 'Choose view');
      await waitUntil(road, 'the arrival banner', () => document.querySelector('[data-testid="arrival-banner"]'));
      await waitUntil(road, 'the hall', () => document.querySelector('.scene-label-name')?.textContent === 'Hall');
      await waitViewReady(road);
      const facing = await lookAround(road, 260);
      await screenshot(road, '4-arrival-pick');
      await press(road, '[data-testid="arrival-banner"] button', 'Use this view');
      await waitStatus(road, 'Set where visitors look when they arrive');
      expect(await road.driver.run(() => document.querySelector('.scene-label-name')?.textContent)).toBe('Atrium');
      road.arrival = (await hotspotNow(road, road.navigationId)).targetView!;
      expect(Math.abs(wrap(road.arrival.yaw - facing.yaw))).toBeLessThanOrEqual(1);
      expect(Math.abs(road.arrival.pitch - facing.pitch)).toBeLessThanOrEqual(1);
      // The look-around turned the view away from the hall's start.
      expect(Math.abs(wrap(road.arrival.yaw - hall.initialView.yaw))).toBeGreaterThan(20);
      await waitViewReady(road);
    },
  },
  {
    name: 'adds an info hotspot with a picture',
    async run(road) {
      // Back from the hall, the atrium turns to the navigation point just edited.
      const pose = await stillPose(road);
      const navigation = (await hotspotNow(road, road.navigationId)).position;
      expect(Math.abs(wrap(pose.yaw - navigation.yaw))).toBeLessThanOrEqual(1);
      // Through the hall's card and back by the atrium's: a scene opened from the list shows its starting view.
      await press(road, '.scene-card .scene-name', 'Hall');
      await waitUntil(road, 'the hall', () => document.querySelector('.scene-label-name')?.textContent === 'Hall');
      await press(road, '.scene-card .scene-name', 'Atrium');
      await waitUntil(road, 'the atrium', () => document.querySelector('.scene-label-name')?.textContent === 'Atrium');
      await waitViewReady(road);
      const start = await stillPose(road);
      expect(Math.abs(wrap(start.yaw - road.startingView!.yaw))).toBeLessThanOrEqual(1);
      await press(road, '[data-testid="hotspot-palette"] button', 'Info');
      await waitUntil(road, 'the placement banner', () => document.querySelector('[data-testid="placement-banner"]')?.textContent?.includes('Click panorama to place info point'));
      // Left of the middle: its content preview then stands on the right, clear of it and its corners.
      await road.driver.editor.clickAt(await viewPoint(road, { yaw: wrap(start.yaw - 14), pitch: 12 }));
      await waitStatus(road, 'Placed information hotspot');
      road.infoId = (await editorState(road)).selectedHotspotId!;
      expect((await hotspotNow(road, road.infoId)).type).toBe('info');

      await openTab(road, 'Content');
      await road.driver.chooseFiles(() => press(road, `${properties} button`, 'Upload picture'), [{ name: 'Poster.jpg', bytes: POSTER }]);
      await waitStatus(road, 'Added Poster.jpg to the popup', 30_000);
      // The content preview shows beside the view, and the hotspot stays in sight and in reach.
      await waitUntil(road, 'the content preview', () => document.querySelector('[data-testid="hotspot-content-preview"] img'));
      await screenshot(road, '5-info-picture');
      expect(await reachable(road, markerSelector(road.infoId))).toEqual(['reached']);
      const state = await editorState(road);
      const info = state.scenes[0]!.hotspots.find((h) => h.id === road.infoId)!;
      expect(state.assets.find((a) => a.id === info.imageAssetId)?.name).toBe('Poster.jpg');
      await screenshot(road, '5-info-picture');
    },
  },
  {
    name: 'turns the info hotspot into a highlight and drags a corner',
    async run(road) {
      await openTab(road, 'Appearance');
      await press(road, `${properties} [aria-label="Shape"] button`, 'Highlight');
      await waitStatus(road, 'Turned the hotspot into a highlight');
      const turned = (await hotspotNow(road, road.infoId)).polygon!;
      expect(turned).toHaveLength(4);
      road.turnedPolygon = turned;
      await waitUntil(road, 'four corner handles', () => document.querySelectorAll('.pano-pins .pano-corner-handle').length === 4);
      await settle(road);
      await screenshot(road, '6-highlight-turned');
      expect(await reachable(road, '.pano-pins .pano-corner-handle')).toEqual(Array(4).fill('reached'));

      const corner = '.pano-pins button[aria-label="Corner 2 - drag to reshape, double-click to remove"]';
      const start = await centreOf(road, corner);
      await road.driver.editor.drag(path(start, 50, -36));
      await settle(road);
      await waitStatus(road, 'Updated hotspot highlight');
      const reshaped = (await hotspotNow(road, road.infoId)).polygon!;
      expect(reshaped).toHaveLength(4);
      expect(reshaped.filter((p, i) => p.yaw !== turned[i]!.yaw || p.pitch !== turned[i]!.pitch)).toEqual([reshaped[1]]);
      expect(reshaped[1]!.pitch).toBeGreaterThan(turned[1]!.pitch + 2);
      const end = await centreOf(road, corner);
      expect(Math.abs(end.x - (start.x + 50))).toBeLessThan(4);
      expect(Math.abs(end.y - (start.y - 36))).toBeLessThan(4);
      await screenshot(road, '6-highlight');
    },
  },
  {
    name: 'undoes the corner and the highlight, and redoes both',
    async run(road) {
      const reshaped = await hotspotNow(road, road.infoId);
      // A drag is one undo step unless it paused for 800 ms on the way (a slow frame can), so the
      // corner is undone step by step until the rectangle it started from is back.
      let undos = 0;
      let polygon: Direction[] | undefined = reshaped.polygon;
      do {
        await press(road, 'button[aria-label="Undo"]');
        undos += 1;
        polygon = (await hotspotNow(road, road.infoId)).polygon;
        expect(polygon).toHaveLength(4);
      } while (undos < 6 && JSON.stringify(polygon) !== JSON.stringify(road.turnedPolygon));
      expect(polygon).toEqual(road.turnedPolygon);
      await press(road, 'button[aria-label="Undo"]');
      expect((await hotspotNow(road, road.infoId)).polygon).toBeUndefined();
      expect(await statusLine(road)).toBe('Undid last change');
      await waitUntil(road, 'the marker again', (css) => document.querySelector(css), markerSelector(road.infoId));
      for (let i = 0; i <= undos; i += 1) await press(road, 'button[aria-label="Redo"]');
      expect(await statusLine(road)).toBe('Redid change');
      expect(await hotspotNow(road, road.infoId)).toEqual(reshaped);
      expect(await road.driver.run(() => document.querySelector<HTMLButtonElement>('button[aria-label="Redo"]')!.disabled)).toBe(true);
      // Everything placed before is untouched.
      expect((await hotspotNow(road, road.navigationId)).targetView).toEqual(road.arrival);
      if (undos > 1) console.log(`the corner drag made ${undos} undo steps (it paused on the way)`);
    },
  },
  {
    name: 'saves',
    async run(road) {
      road.scenes = (await editorState(road)).scenes;

      const saved = JSON.parse(await road.driver.savedProject(() => press(road, 'button[title^="Save"]')));
      await waitStatus(road, /^Saved (to |local file )/);
      expect(await titleShown(road)).toBe('Road Tour');
      const atrium = saved.scenes.find((s: RoadScene) => s.name === 'Atrium');
      expect(atrium.hotspots).toEqual(road.scenes[0]!.hotspots);
      expect(atrium.initialView).toEqual(road.startingView);
    },
  },
  {
    name: 'restarts and finds everything where it was',
    async run(road) {
      await road.driver.restart();
      expect(await titleShown(road)).toBe('Road Tour');
      expect(await statusLine(road)).toBe('Resumed Road Tour');
      const state = await editorState(road);
      expect(state.scenes).toEqual(road.scenes);
      expect(state.assets.map((a) => a.name).sort()).toEqual(['Atrium.jpg', 'Hall.jpg', 'Poster.jpg']);
      await waitViewReady(road);
      await waitUntil(road, 'the navigation marker', (css) => document.querySelector(css), markerSelector(road.navigationId));
      await settle(road);
      await screenshot(road, '7-restarted');
    },
  },
  {
    name: 'exports the tour into a folder',
    async run(road) {
      await press(road, 'nav button[title="Export"]');
      await waitUntil(road, 'the export page', () => [...document.querySelectorAll('h1')].some((h) => h.textContent === 'Export'));
      road.packageDir = await road.driver.exportedPackage(async () => {
        await press(road, 'button', 'Build export');
        await waitStatus(road, /^Saved package /, 90_000);
      });
      const files = readdirSync(join(road.packageDir, 'assets'));
      expect(await statusLine(road)).toMatch(new RegExp(`^Saved package road-tour\\.json with ${files.length} asset files`));
      expect(existsSync(join(road.packageDir, 'index.html'))).toBe(true);
      const exported = JSON.parse(readFileSync(join(road.packageDir, 'road-tour.json'), 'utf8'));
      expect(exported.scenes[0].hotspots).toEqual(road.scenes[0]!.hotspots);
      // Every file the package names is in it: both panoramas (each with its quick preview) and the info picture.
      expect(exported.assets.map((a: { name: string }) => a.name)).toEqual(expect.arrayContaining(['Hall.jpg', 'Atrium.jpg', 'Poster.jpg']));
      for (const asset of exported.assets) expect(existsSync(join(road.packageDir, asset.relativePath)), asset.relativePath).toBe(true);
      await screenshot(road, '8-exported');
    },
  },
  {
    name: 'the exported tour shows the hotspots where they were placed and follows the link',
    async run(road) {
      await checkExportedTour(road);
    },
  },
];

// ---------------------------------------------------------------------------------------------------
// The exported tour in Chromium

const TOUR_VIEWPORT = { width: 960, height: 600 };
const AMBER = [0xf5, 0x9e, 0x0b];
const WHITE = [255, 255, 255];

async function tourView(page: Page): Promise<View> {
  return page.evaluate(() => (window as unknown as { __vrSyncViewHooks: { getView(): View } }).__vrSyncViewHooks.getView());
}

type Shot = { width: number; height: number; data: Uint8Array };

/** The screen, read once `ready` says it shows what is awaited (or after 15 s, as it is then). */
async function screenWhen(page: Page, ready: (shot: Shot) => boolean): Promise<Shot> {
  const end = Date.now() + 15_000;
  for (;;) {
    const shot = jpeg.decode(await page.screenshot({ type: 'jpeg', quality: 95 }), { useTArray: true });
    if (ready(shot) || Date.now() > end) return shot;
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
  }
}

async function waitForScene(page: Page): Promise<void> {
  await page.waitForFunction(() => document.getElementById('loading')?.hidden === true, undefined, { timeout: 60_000 });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

/** A server for the package: the studio's own when built, else the test server. */
async function servePackage(dir: string): Promise<{ url: string; stop: () => Promise<void> }> {
  if (existsSync(orivexBinary())) return serveWithStudio(dir);
  const plain = await servePlainly(dir);
  return { url: plain.url, stop: plain.close };
}

async function checkExportedTour(road: Road): Promise<void> {
  const [atrium, hall] = road.scenes;
  const navigation = atrium!.hotspots.find((h) => h.id === road.navigationId)!;
  const highlight = atrium!.hotspots.find((h) => h.id === road.infoId)!;
  const server = await servePackage(road.packageDir);
  const browser = await launchChromium(TOUR_VIEWPORT);
  try {
    const page = await browser.context.newPage();
    await page.addInitScript(() => window.localStorage.setItem('vrTourLookHintSeen', '1'));
    page.on('pageerror', (error) => console.error('tour page error:', error.message));
    await page.goto(server.url);
    await waitForScene(page);
    expect(await page.locator('#sceneName').textContent()).toBe('Atrium');
    const view = await tourView(page);
    expect(view).toEqual(road.startingView);

    // The navigation marker: its amber and white where its direction lands, no orange a marker's width beside.
    const at = projectDirection(navigation.position.yaw, navigation.position.pitch, view, TOUR_VIEWPORT);
    const beside = { left: at.left + 60 * Math.sign(TOUR_VIEWPORT.width / 2 - at.left || 1), top: at.top };
    // The highlight's outline runs through the middle of each edge between its corners, and not 20 px
    // further out.
    const corners = highlight.polygon!.map((p) => projectDirection(p.yaw, p.pitch, view, TOUR_VIEWPORT, 7.6));
    const centre = { left: corners.reduce((sum, p) => sum + p.left, 0) / corners.length, top: corners.reduce((sum, p) => sum + p.top, 0) / corners.length };
    const edges = corners.map((a, i) => {
      const b = corners[(i + 1) % corners.length]!;
      const middle = { left: (a.left + b.left) / 2, top: (a.top + b.top) / 2 };
      const away = Math.hypot(middle.left - centre.left, middle.top - centre.top);
      return { middle, outside: { left: middle.left + ((middle.left - centre.left) / away) * 20, top: middle.top + ((middle.top - centre.top) / away) * 20 } };
    });
    const outlineAt = (shot: Shot, i: number) => colourCount(shot, edges[i]!.middle.left, edges[i]!.middle.top, 5, orangeish);

    // The outline eases in after the scene shows: read the screen once it is there.
    const shot = await screenWhen(page, (s) => edges.every((_, i) => outlineAt(s, i) > 3));
    await saveScreenshot(page, `road-${road.driver.editor.mode}-9-tour`);
    expect(colourCount(shot, at.left, at.top, 8, near(AMBER))).toBeGreaterThan(60);
    expect(colourCount(shot, at.left, at.top, 16, near(WHITE))).toBeGreaterThan(20);
    expect(colourCount(shot, beside.left, beside.top, 8, orangeish)).toBe(0);
    edges.forEach((edge, i) => {
      expect(outlineAt(shot, i), `edge ${i + 1}`).toBeGreaterThan(3);
      expect(colourCount(shot, edge.outside.left, edge.outside.top, 5, orangeish), `beyond edge ${i + 1}`).toBe(0);
    });

    // A click on the marker follows the link and arrives with the chosen view.
    await page.mouse.click(at.left, at.top);
    await expect.poll(() => page.locator('#sceneName').textContent(), { timeout: 20_000 }).toBe(hall!.name);
    await waitForScene(page);
    expect(await tourView(page)).toEqual(road.arrival);
    await saveScreenshot(page, `road-${road.driver.editor.mode}-10-tour-arrived`);
  } finally {
    await browser.close();
    await server.stop();
  }
}
