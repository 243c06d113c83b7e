// The interactive viewers a panel hands its media area to: PDF documents and 3D models. Each is a
// self-contained module with one entry, `mount(container, options)`, that fills the container and
// returns what stops it again; the panel calls `dispose` whenever it closes or shows something else.
// Until a viewer module is wired in below, a plain stand-in keeps the panel honest about it.

import { createElement } from '../../core/dom.ts';

export interface PanelViewerOptions {
  /** The asset's media address (a packaged path or a data URL). */
  url: string;
  /** The panel's title, for the viewer's accessible names. */
  label: string;
  /** Documents: the page to open at (a whole number ≥ 1). */
  startPage?: number;
  /** Models: whether the model turns slowly until the visitor turns it. */
  autoRotate?: boolean;
  /** Turns the whole panel into a layer over the tour (or back), for a viewer's "Full screen". */
  setPanelFullscreen(on: boolean): void;
}

export interface MountedViewer {
  dispose(): void;
}

export type MountViewer = (container: HTMLElement, options: PanelViewerOptions) => MountedViewer;

export type PanelViewerKind = 'document' | 'model';

/** A stand-in until the viewer module is wired in: names the file and keeps the panel's layout. */
function standIn(what: string): MountViewer {
  return (container) => {
    const note = createElement('p', 'panel-viewer-pending', `The ${what} viewer is not part of this player yet.`);
    container.replaceChildren(note);
    return { dispose: () => note.remove() };
  };
}

export const PANEL_VIEWERS: Record<PanelViewerKind, MountViewer> = {
  document: standIn('document'),
  model: standIn('3D model'),
};
