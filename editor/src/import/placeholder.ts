import type { TourAsset, TourDocument, TourScene } from '../model.ts';
import { generatedPanoramaAssetId } from '../model.ts';

export const PLACEHOLDER_WIDTH = 2048;
export const PLACEHOLDER_HEIGHT = 1024;

interface Palette {
  skyTop: string;
  horizon: string;
  floor: string;
  structure: string;
  accent: string;
  ceiling: string;
  ceilingLine: string;
  floorFill: string;
  floorLine: string;
}

const PALETTES: Record<'operations' | 'retail' | 'other', Palette> = {
  operations: {
    skyTop: '#6f8ea3', horizon: '#d8dad4', floor: '#7a8179', structure: 'rgba(37, 54, 64, 0.55)',
    accent: 'rgba(245, 158, 11, 0.42)', ceiling: '#3c4c53', ceilingLine: 'rgba(255, 255, 255, 0.16)',
    floorFill: '#2b2f2c', floorLine: 'rgba(255, 255, 255, 0.1)',
  },
  retail: {
    skyTop: '#8a7ba0', horizon: '#efe7ee', floor: '#7a7085', structure: 'rgba(76, 29, 149, 0.32)',
    accent: 'rgba(236, 72, 153, 0.36)', ceiling: '#4a3f57', ceilingLine: 'rgba(255, 255, 255, 0.18)',
    floorFill: '#302a38', floorLine: 'rgba(255, 255, 255, 0.12)',
  },
  other: {
    skyTop: '#5f8999', horizon: '#d3ded4', floor: '#77836f', structure: 'rgba(23, 32, 38, 0.5)',
    accent: 'rgba(15, 118, 110, 0.42)', ceiling: '#324841', ceilingLine: 'rgba(255, 255, 255, 0.16)',
    floorFill: '#252e28', floorLine: 'rgba(255, 255, 255, 0.1)',
  },
};

export function placeholderPalette(category: string | undefined): Palette {
  const c = (category ?? '').toLowerCase();
  if (c === 'operations' || c === 'quality') return PALETTES.operations;
  if (c === 'retail' || c === 'sales') return PALETTES.retail;
  return PALETTES.other;
}

function roundedRect(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number) {
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.lineTo(x + w - r, y);
  ctx.arcTo(x + w, y, x + w, y + r, r);
  ctx.lineTo(x + w, y + h - r);
  ctx.arcTo(x + w, y + h, x + w - r, y + h, r);
  ctx.lineTo(x + r, y + h);
  ctx.arcTo(x, y + h, x, y + h - r, r);
  ctx.lineTo(x, y + r);
  ctx.arcTo(x, y, x + r, y, r);
  ctx.closePath();
}

/** A 2048 × 1024 picture of a generic room named after the scene, for scenes without a photo. */
export function generatePlaceholderPanorama(scene: Pick<TourScene, 'name' | 'category'>): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = PLACEHOLDER_WIDTH;
  canvas.height = PLACEHOLDER_HEIGHT;
  const ctx = canvas.getContext('2d');
  if (!ctx) return canvas;
  const W = PLACEHOLDER_WIDTH;
  const H = PLACEHOLDER_HEIGHT;
  const c = 0.14 * H;
  const f = 0.82 * H;
  const wall = f - c;
  const p = placeholderPalette(scene.category);

  // Walls.
  const wallGradient = ctx.createLinearGradient(0, c, 0, f);
  wallGradient.addColorStop(0, p.skyTop);
  wallGradient.addColorStop((0.55 * H - c) / wall, p.horizon);
  wallGradient.addColorStop(1, p.floor);
  ctx.fillStyle = wallGradient;
  ctx.fillRect(0, c, W, wall);
  const column = W / 8;
  for (let i = 0; i < 8; i += 1) {
    const x = i * column;
    ctx.fillStyle = i % 2 === 0 ? 'rgba(255, 255, 255, 0.05)' : 'rgba(0, 0, 0, 0.06)';
    ctx.fillRect(x, c, column, wall);
    ctx.fillStyle = p.structure;
    ctx.fillRect(x - 3, c, 6, wall);
    if (i % 2 === 0) {
      const w = column * 0.52;
      const h = wall * 0.3;
      ctx.fillStyle = p.accent;
      roundedRect(ctx, x + (column - w) / 2, f - wall * 0.1 - h, w, h, 10);
      ctx.fill();
    }
  }

  // Ceiling.
  ctx.fillStyle = p.ceiling;
  ctx.fillRect(0, 0, W, c);
  const ceilingGlow = ctx.createLinearGradient(0, 0, 0, c);
  ceilingGlow.addColorStop(0, 'rgba(255, 255, 255, 0.4)');
  ceilingGlow.addColorStop(1, 'rgba(255, 255, 255, 0)');
  ctx.fillStyle = ceilingGlow;
  ctx.fillRect(0, 0, W, c);
  ctx.fillStyle = p.ceilingLine;
  for (let i = 0; i <= 16; i += 1) ctx.fillRect((i * W) / 16 - 1.5, 0, 3, c);
  ctx.fillRect(0, c - 2, W, 4);

  // Floor.
  ctx.fillStyle = p.floorFill;
  ctx.fillRect(0, f, W, H - f);
  ctx.fillStyle = p.floorLine;
  for (let i = 0; i <= 16; i += 1) ctx.fillRect((i * W) / 16 - 1.5, f, 3, H - f);
  for (let i = 1; i <= 3; i += 1) ctx.fillRect(0, f + ((H - f) * i) / 4 - 1, W, 2);
  const floorShade = ctx.createLinearGradient(0, f, 0, H);
  floorShade.addColorStop(0, 'rgba(0, 0, 0, 0)');
  floorShade.addColorStop(1, 'rgba(0, 0, 0, 0.45)');
  ctx.fillStyle = floorShade;
  ctx.fillRect(0, f, W, H - f);

  // Text.
  ctx.fillStyle = 'rgba(255, 255, 255, 0.9)';
  ctx.font = '700 68px Segoe UI, Arial, sans-serif';
  ctx.fillText(scene.name ?? '', 96, c + 96);
  ctx.fillStyle = 'rgba(255, 255, 255, 0.72)';
  ctx.font = '500 30px Segoe UI, Arial, sans-serif';
  ctx.fillText('Generated 360 preview texture', 100, c + 144);
  return canvas;
}

/** A scene needs a painted stand-in when its panorama asset is missing or has no data behind it. */
export function sceneNeedsPlaceholder(document: TourDocument, scene: TourScene): boolean {
  const asset = document.assets.find((a) => a.id === scene.panoramaAssetId);
  return !asset || (!asset.sizeBytes && !asset.dataUrl && !asset.objectUrl);
}

/** Gives every scene without a usable picture a generated JPEG panorama, held inline. */
export function addPlaceholderPanoramas(document: TourDocument): TourDocument {
  const needing = document.scenes.filter((scene) => sceneNeedsPlaceholder(document, scene));
  if (needing.length === 0) return document;
  const added: TourAsset[] = [];
  const replaced = new Map<string, string>();
  for (const scene of needing) {
    const dataUrl = generatePlaceholderPanorama(scene).toDataURL('image/jpeg', 0.85);
    const id = generatedPanoramaAssetId(scene.id);
    added.push({
      id,
      name: `${scene.name || 'Scene'} (generated).jpg`,
      kind: 'panorama' as const,
      relativePath: `assets/${id}.jpg`,
      dataUrl,
      mimeType: 'image/jpeg',
      sizeBytes: Math.round((dataUrl.length * 3) / 4),
    });
    replaced.set(scene.id, id);
  }
  return {
    ...document,
    assets: [...document.assets.filter((a) => !added.some((n) => n.id === a.id)), ...added],
    scenes: document.scenes.map((scene) => (replaced.has(scene.id) ? { ...scene, panoramaAssetId: replaced.get(scene.id)! } : scene)),
  };
}
