// The interactive viewers a panel hands its media area to: PDF documents and 3D models. Each is a
// self-contained module with one entry, `mount(container, options)`, that fills the container and
// returns what stops it again; the panel calls `dispose` whenever it closes or shows something else.
// pdf.js and three.js's model loader are imported only when the first one is shown.

import { mount as mountDocument } from './pdf/index.ts';
import { mount as mountModel } from './model/index.ts';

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

export const PANEL_VIEWERS: Record<PanelViewerKind, MountViewer> = {
  document: mountDocument,
  model: mountModel,
};
