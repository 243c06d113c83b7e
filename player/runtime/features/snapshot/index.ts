// The snapshot button (`#snapshotButton`): the current view saved as a JPEG with a strip below it
// naming the tour and the scene. Phones that can share files offer the share sheet; elsewhere the
// picture is downloaded. A white flash tells the visitor the picture was taken.

import type { PlayerCore } from '../../core/index.ts';
import { byId, createElement } from '../../core/dom.ts';
import { snapshotFileName, snapshotStrip } from './layout.ts';

const JPEG_QUALITY = 0.92;
const URL_KEPT_MS = 4000;
const FLASH_MS = 650;
const FAILED = 'Could not take a snapshot here';

export function installSnapshot(core: PlayerCore): void {
  const button = byId('snapshotButton');
  if (!button) return;
  const project = core.config.project;
  if (project.viewer?.buttons?.snapshot === false) return;
  button.hidden = false;
  const tourName = () => (project.name ?? '').trim();

  /** The view drawn now (the drawing buffer is cleared after each frame) with its caption strip. */
  function captureViewCanvas(): HTMLCanvasElement | null {
    const { renderer, scene, camera } = core.three;
    if (!renderer || !scene || !camera) return null;
    renderer.render(scene, camera);
    const source = renderer.domElement;
    const width = source.width;
    const height = source.height;
    if (!width || !height) return null;
    const strip = snapshotStrip(height);
    const canvas = createElement('canvas');
    canvas.width = width;
    canvas.height = height + strip.height;
    const context = canvas.getContext('2d');
    if (!context) return null;
    context.drawImage(source, 0, 0);
    context.fillStyle = '#0b0d12';
    context.fillRect(0, height, width, strip.height);
    const page = getComputedStyle(document.documentElement);
    context.fillStyle = page.getPropertyValue('--tour-accent').trim() || '#f59e0b';
    context.fillRect(0, height, strip.barWidth, strip.height);
    const font = page.getPropertyValue('--tour-font').trim() || 'sans-serif';
    const middle = height + strip.height / 2;
    context.textBaseline = 'middle';
    context.font = `700 ${strip.fontSize}px ${font}`;
    context.fillStyle = '#ffffff';
    const title = tourName() || 'Virtual tour';
    context.fillText(title, strip.textX, middle);
    const sceneName = (core.active.scene?.name ?? '').trim();
    if (sceneName) {
      const after = strip.textX + context.measureText(title).width;
      context.font = `500 ${strip.fontSize}px ${font}`;
      context.fillStyle = 'rgba(255,255,255,0.68)';
      context.fillText(`  ·  ${sceneName}`, after, middle);
    }
    return canvas;
  }

  function flash(): void {
    const layer = createElement('div', 'snapshot-flash');
    document.body.append(layer);
    setTimeout(() => layer.remove(), FLASH_MS);
  }

  async function save(blob: Blob): Promise<void> {
    const name = snapshotFileName(tourName(), core.active.scene?.name);
    if (core.config.coarsePointer && typeof navigator.canShare === 'function') {
      const file = new File([blob], name, { type: 'image/jpeg' });
      if (navigator.canShare({ files: [file] })) {
        try {
          await navigator.share({ files: [file], title: tourName() || 'Virtual tour' });
          return;
        } catch (error) {
          // A cancelled share ends quietly; any other failure falls through to the download.
          if (error instanceof DOMException && error.name === 'AbortError') return;
        }
      }
    }
    const url = URL.createObjectURL(blob);
    const link = createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), URL_KEPT_MS);
    core.showToast('Snapshot saved');
  }

  button.addEventListener('click', () => {
    let canvas: HTMLCanvasElement | null = null;
    try {
      canvas = captureViewCanvas();
    } catch {
      canvas = null;
    }
    if (!canvas) {
      core.showToast(FAILED);
      return;
    }
    flash();
    canvas.toBlob(
      (blob) => {
        if (!blob) core.showToast(FAILED);
        else void save(blob);
      },
      'image/jpeg',
      JPEG_QUALITY,
    );
  });
}
