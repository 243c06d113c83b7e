// The VR site map's canvas: the header with the scene count and close button, the group tabs, the
// pager, and either the scene cards of an area page or a floor plan with its pins. Returns the
// clickable regions as fractions of the texture and, on a floor page, where the radar goes.

import { floorplanPinNumber, type TourScene } from '../../../../document/index.ts';
import { fitLine } from '../../shared/canvasText.ts';
import type { SiteMapGroup, SiteMapPage } from './siteMapPages.ts';

const FONT = 'Inter, "Segoe UI", Arial, sans-serif';
const SCALE = 2;
const M = 30;
const CARD_W = 200;
const CARD_PIC = 112;
const CARD_NAME = 40;
const GAP = 16;
const HEADER = 64;
const TABS = 58;

export interface MapRegion {
  action: string;
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

export interface DrawnMap {
  canvas: HTMLCanvasElement;
  regions: MapRegion[];
  radar: { x: number; y: number; heading: number } | null;
}

export interface MapPictures {
  thumbnail(scene: TourScene): HTMLImageElement | null;
  plan: HTMLImageElement | null;
}

function cover(context: CanvasRenderingContext2D, image: HTMLImageElement, x: number, y: number, w: number, h: number): void {
  const scale = Math.max(w / image.naturalWidth, h / image.naturalHeight);
  const dw = image.naturalWidth * scale;
  const dh = image.naturalHeight * scale;
  context.drawImage(image, x + (w - dw) / 2, y + (h - dh) / 2, dw, dh);
}

function circleButton(context: CanvasRenderingContext2D, x: number, y: number, fill: string): void {
  context.beginPath();
  context.arc(x + 20, y + 20, 20, 0, Math.PI * 2);
  context.fillStyle = fill;
  context.fill();
}

function chevron(context: CanvasRenderingContext2D, cx: number, cy: number, left: boolean, colour: string): void {
  const d = left ? 1 : -1;
  context.strokeStyle = colour;
  context.lineWidth = 2.4;
  context.lineCap = 'round';
  context.beginPath();
  context.moveTo(cx + d * 4, cy - 8);
  context.lineTo(cx - d * 4, cy);
  context.lineTo(cx + d * 4, cy + 8);
  context.stroke();
}

export function drawSiteMap(
  page: SiteMapPage,
  groups: readonly SiteMapGroup[],
  columns: number,
  sceneCount: number,
  currentSceneId: string,
  accent: string,
  pictures: MapPictures,
): DrawnMap {
  const width = 2 * M + columns * CARD_W + (columns - 1) * GAP;
  const tabs = groups.length > 1 ? TABS : 0;
  const top = M + HEADER + tabs;
  const contentWidth = width - 2 * M;
  let planBox: { x: number; y: number; w: number; h: number } | null = null;
  let content = 120;
  if (page.kind === 'floor' && pictures.plan) {
    const maxH = 3 * (CARD_PIC + CARD_NAME + GAP) - GAP;
    const scale = Math.min(contentWidth / pictures.plan.naturalWidth, maxH / pictures.plan.naturalHeight);
    const w = pictures.plan.naturalWidth * scale;
    const h = pictures.plan.naturalHeight * scale;
    planBox = { x: M + (contentWidth - w) / 2, y: top, w, h };
    content = Math.max(h, 120);
  } else if (page.kind === 'area') {
    const rows = Math.max(1, Math.ceil(page.scenes.length / columns));
    content = rows * (CARD_PIC + CARD_NAME + GAP) - GAP;
  }
  const height = Math.ceil(top + content + M);
  const canvas = document.createElement('canvas');
  canvas.width = width * SCALE;
  canvas.height = height * SCALE;
  const context = canvas.getContext('2d')!;
  context.scale(SCALE, SCALE);
  const regions: MapRegion[] = [];
  const region = (action: string, x: number, y: number, w: number, h: number) =>
    regions.push({ action, x0: x / width, y0: y / height, x1: (x + w) / width, y1: (y + h) / height });
  const measure = (text: string) => context.measureText(text).width;

  context.beginPath();
  context.roundRect(2, 2, width - 4, height - 4, 28);
  context.fillStyle = 'rgba(10,12,16,0.9)';
  context.fill();
  context.lineWidth = 2;
  context.strokeStyle = 'rgba(255,255,255,0.14)';
  context.stroke();

  context.textBaseline = 'alphabetic';
  context.font = `800 26px ${FONT}`;
  context.fillStyle = '#ffffff';
  context.fillText('Site Map', M, M + 26);
  const titleEnd = M + measure('Site Map') + 14;
  context.font = `600 15px ${FONT}`;
  context.fillStyle = 'rgba(255,255,255,0.55)';
  context.fillText(`${sceneCount} ${sceneCount === 1 ? 'scene' : 'scenes'}`, titleEnd, M + 26);

  const closeX = width - M - 40;
  const buttonY = M - 4;
  circleButton(context, closeX, buttonY, 'rgba(255,255,255,0.12)');
  context.strokeStyle = '#ffffff';
  context.lineWidth = 2.4;
  context.beginPath();
  context.moveTo(closeX + 12, buttonY + 12);
  context.lineTo(closeX + 28, buttonY + 28);
  context.moveTo(closeX + 28, buttonY + 12);
  context.lineTo(closeX + 12, buttonY + 28);
  context.stroke();
  region('close', closeX, buttonY, 40, 40);

  if (page.kind === 'area' && page.parts > 1) {
    const nextX = closeX - 18 - 40;
    const label = `${page.part + 1} / ${page.parts}`;
    context.font = `700 16px ${FONT}`;
    const labelEnd = nextX - 10;
    const prevX = labelEnd - measure(label) - 10 - 40;
    context.fillStyle = 'rgba(255,255,255,0.8)';
    context.textBaseline = 'middle';
    context.fillText(label, labelEnd - measure(label), buttonY + 20);
    for (const [x, left, usable, action] of [[prevX, true, page.part > 0, 'prevPage'], [nextX, false, page.part < page.parts - 1, 'nextPage']] as const) {
      circleButton(context, x, buttonY, usable ? 'rgba(255,255,255,0.18)' : 'rgba(255,255,255,0.05)');
      chevron(context, x + 20, buttonY + 20, left, usable ? '#ffffff' : 'rgba(255,255,255,0.3)');
      if (usable) region(action, x, buttonY, 40, 40);
    }
  }

  if (groups.length > 1) {
    const tabTop = M + HEADER - 6;
    const floorCount = groups.filter((group) => group.floor).length;
    const tabWidth = Math.max(80, (width - 2 * M - 10 * (groups.length - 1)) / groups.length);
    let x = M;
    groups.forEach((group, index) => {
      if (index === floorCount && floorCount > 0) {
        context.fillStyle = 'rgba(255,255,255,0.18)';
        context.fillRect(x, tabTop + 8, 2, 24);
        x += 2 + 6 + 4;
      }
      context.font = `700 15px ${FONT}`;
      const count = String(group.count);
      const countWidth = measure(count);
      const label = fitLine(measure, group.label, tabWidth - 2 * 18 - countWidth - 8);
      const w = Math.min(tabWidth, 2 * 18 + measure(label) + 8 + countWidth);
      const shown = page.group === index;
      context.beginPath();
      context.roundRect(x, tabTop, w, 40, 20);
      context.fillStyle = shown ? accent : 'rgba(255,255,255,0.10)';
      context.fill();
      context.textBaseline = 'middle';
      context.fillStyle = shown ? '#111111' : '#ffffff';
      context.fillText(label, x + 18, tabTop + 20);
      context.fillStyle = shown ? 'rgba(17,17,17,0.6)' : 'rgba(255,255,255,0.55)';
      context.fillText(count, x + w - 18 - countWidth, tabTop + 20);
      region(`area:${index}`, x, tabTop, w, 40);
      x += w + 10;
    });
  }

  let radar: DrawnMap['radar'] = null;
  if (page.kind === 'area') {
    page.scenes.forEach((scene, index) => {
      const x = M + (index % columns) * (CARD_W + GAP);
      const y = top + Math.floor(index / columns) * (CARD_PIC + CARD_NAME + GAP);
      const current = scene.id === currentSceneId;
      context.save();
      context.beginPath();
      context.roundRect(x, y, CARD_W, CARD_PIC + CARD_NAME, 16);
      context.fillStyle = current ? 'rgba(255,255,255,0.12)' : 'rgba(255,255,255,0.06)';
      context.fill();
      context.clip();
      const picture = pictures.thumbnail(scene);
      if (picture) {
        cover(context, picture, x, y, CARD_W, CARD_PIC);
      } else {
        context.fillStyle = '#1f2a33';
        context.fillRect(x, y, CARD_W, CARD_PIC);
        context.font = `800 30px ${FONT}`;
        context.fillStyle = 'rgba(255,255,255,0.75)';
        context.textAlign = 'center';
        context.textBaseline = 'middle';
        context.fillText((scene.name || '').trim().slice(0, 2).toUpperCase() || '?', x + CARD_W / 2, y + CARD_PIC / 2);
        context.textAlign = 'left';
      }
      context.restore();
      context.font = `700 16px ${FONT}`;
      context.fillStyle = current ? '#ffffff' : 'rgba(255,255,255,0.86)';
      context.textBaseline = 'middle';
      context.fillText(fitLine(measure, scene.name || '', CARD_W - 28), x + 14, y + CARD_PIC + CARD_NAME / 2);
      if (current) {
        context.beginPath();
        context.roundRect(x, y, CARD_W, CARD_PIC + CARD_NAME, 16);
        context.lineWidth = 4;
        context.strokeStyle = accent;
        context.stroke();
        context.font = `800 12px ${FONT}`;
        const badge = 'You are here';
        context.beginPath();
        context.roundRect(x + 10, y + 10, measure(badge) + 20, 26, 13);
        context.fillStyle = accent;
        context.fill();
        context.fillStyle = '#111111';
        context.fillText(badge, x + 20, y + 23);
      }
      region(`scene:${scene.id}`, x, y, CARD_W, CARD_PIC + CARD_NAME);
    });
  } else if (page.kind === 'floor' && planBox && pictures.plan) {
    const { x, y, w, h } = planBox;
    context.save();
    context.beginPath();
    context.roundRect(x, y, w, h, 14);
    context.fillStyle = '#ffffff';
    context.fill();
    context.clip();
    context.drawImage(pictures.plan, x, y, w, h);
    context.restore();
    const { floorplan } = page.floor;
    const dots = floorplan.pinStyle === 'dot';
    for (const { marker, index } of page.floor.pins) {
      const px = x + marker.x * w;
      const py = y + marker.y * h;
      const current = marker.sceneId === currentSceneId;
      const radius = dots ? (current ? 12 : 9) : current ? 19 : 16;
      context.beginPath();
      context.arc(px, py, radius + 3, 0, Math.PI * 2);
      context.fillStyle = current ? accent : dots ? '#ffffff' : floorplan.pinColor || accent;
      context.fill();
      context.beginPath();
      context.arc(px, py, radius, 0, Math.PI * 2);
      context.fillStyle = dots ? (current ? accent : 'rgba(15,18,24,0.85)') : '#ffffff';
      context.fill();
      if (!dots) {
        context.font = `900 14px ${FONT}`;
        context.fillStyle = '#3b2a14';
        context.textAlign = 'center';
        context.textBaseline = 'middle';
        context.fillText(floorplanPinNumber(marker, index), px, py);
        context.textAlign = 'left';
      }
      context.font = `700 13px ${FONT}`;
      const label = fitLine(measure, marker.label?.trim() || '', 180);
      if (label) {
        const lw = measure(label) + 16;
        const ly = py + radius + 3 + 6;
        context.beginPath();
        context.roundRect(px - lw / 2, ly, lw, 24, 7);
        context.fillStyle = current ? accent : 'rgba(10,12,16,0.82)';
        context.fill();
        context.fillStyle = current ? '#111111' : '#ffffff';
        context.textBaseline = 'middle';
        context.fillText(label, px - lw / 2 + 8, ly + 12);
      }
      region(`scene:${marker.sceneId}`, px - 26, py - 26, 52, radius + 3 + 6 + 24 + 26);
      if (current && !radar) radar = { x: px / width, y: py / height, heading: typeof marker.heading === 'number' ? marker.heading : 0 };
    }
  } else if (page.kind === 'empty') {
    context.font = `600 16px ${FONT}`;
    context.fillStyle = 'rgba(255,255,255,0.8)';
    context.textBaseline = 'top';
    context.fillText('No scenes in this tour yet.', M, top);
  }
  return { canvas, regions, radar };
}

/** The radar's wedge: ±0.55 rad around straight up, fading out from the centre. */
export function drawRadarWedge(accent: string): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = 256;
  canvas.height = 256;
  const context = canvas.getContext('2d')!;
  const hex = /^#[0-9a-f]{6}$/i.test(accent) ? accent : '#f59e0b';
  const gradient = context.createRadialGradient(128, 128, 0, 128, 128, 128);
  gradient.addColorStop(0, hex);
  gradient.addColorStop(1, `${hex}00`);
  context.globalAlpha = 0.8;
  context.fillStyle = gradient;
  context.beginPath();
  context.moveTo(128, 128);
  context.arc(128, 128, 128, -Math.PI / 2 - 0.55, -Math.PI / 2 + 0.55);
  context.closePath();
  context.fill();
  return canvas;
}
