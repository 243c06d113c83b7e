// The elements of a panel's media block, one builder per kind. Each returns the block and what stops
// it (pausing a player, disposing a viewer) when the panel closes or is replaced.

import { createElement } from '../../core/dom.ts';
import type { MediaBlock } from './content.ts';
import { setUpMessageGallery } from './gallery.ts';
import { PANEL_VIEWERS, type PanelViewerKind } from './viewers.ts';

export interface BuiltBlock {
  element: HTMLElement;
  /** Called after the block is in the page (viewers and autoplay need it there). */
  start(): void;
  stop(): void;
}

export interface BlockContext {
  label: string;
  setPanelFullscreen(kind: PanelViewerKind, on: boolean): void;
}

const idle = () => {};

/** Stops a media element and lets the browser drop its download. */
function release(media: HTMLMediaElement): void {
  media.pause();
  media.removeAttribute('src');
  media.load();
}

function figure(source: string, caption: string): BuiltBlock {
  const element = createElement('figure', 'message-figure');
  const image = createElement('img');
  image.src = source;
  image.alt = caption;
  element.append(image);
  if (caption) element.append(createElement('figcaption', undefined, caption));
  return { element, start: idle, stop: idle };
}

function mediaPlayer(media: HTMLMediaElement, source: string): BuiltBlock {
  media.controls = true;
  media.preload = 'metadata';
  media.src = source;
  return { element: media, start: idle, stop: () => release(media) };
}

function viewer(kind: PanelViewerKind, source: string, context: BlockContext, extra: { startPage?: number; autoRotate?: boolean }): BuiltBlock {
  const element = createElement('div', `panel-viewer ${kind === 'document' ? 'document-panel' : 'model-panel'}`);
  let mounted: { dispose(): void } | null = null;
  return {
    element,
    start() {
      mounted = PANEL_VIEWERS[kind](element, {
        url: source,
        label: context.label,
        ...extra,
        setPanelFullscreen: (on) => context.setPanelFullscreen(kind, on),
      });
    },
    stop() {
      mounted?.dispose();
      mounted = null;
    },
  };
}

export function buildMediaBlock(block: MediaBlock, context: BlockContext): BuiltBlock {
  switch (block.kind) {
    case 'figure':
      return figure(block.source, block.caption);
    case 'gallery': {
      const element = createElement('div');
      setUpMessageGallery(element, block.items);
      return { element, start: idle, stop: idle };
    }
    case 'video': {
      const video = createElement('video', 'message-video');
      video.playsInline = true;
      video.loop = block.loop;
      // A browser may refuse to start a video with sound by itself; its controls stay usable.
      video.autoplay = block.autoplay;
      video.muted = block.muted;
      return mediaPlayer(video, block.source);
    }
    case 'audio': {
      return mediaPlayer(createElement('audio', 'message-audio'), block.source);
    }
    case 'document':
      return viewer('document', block.source, context, { startPage: block.startPage });
    case 'model':
      return viewer('model', block.source, context, { autoRotate: block.autoRotate });
  }
}
