// The 3D model viewer of the information panel: fills the panel's model block with a heading and the
// model stage; three.js's loader add-ons are imported only when the first model is shown.

import { createElement } from '../../../core/dom.ts';
import { modelIcons } from './icons.ts';
import { renderModelStage, type ModelStageElement } from './stage.ts';

export { renderModelStage, MODEL_TEXTS, type ModelStageElement, type ModelSyncHooks, type ModelSyncState } from './stage.ts';
export { getModelRuntime, type ModelRuntime } from './runtime.ts';

export interface ModelViewerOptions {
  /** The model file's address (glTF, binary or text). */
  url: string;
  /** What the model shows, for assistive technology. */
  label?: string;
  /** Turns the model slowly while nobody handles it (default true). */
  autoRotate?: boolean;
  /** Turns the panel around the block into a layer over the tour (or back), for "Full screen". */
  setPanelFullscreen?(on: boolean): void;
}

export interface MountedViewer {
  dispose(): void;
}

export function mount(container: HTMLElement, options: ModelViewerOptions): MountedViewer {
  const heading = createElement('span', 'model-heading');
  heading.innerHTML = modelIcons.object;
  heading.append(' 3D view');
  const stage: ModelStageElement = createElement('div', 'model-stage');
  // A labelled group: the model's picture (the canvas) and the buttons that handle it.
  stage.setAttribute('role', 'group');
  stage.setAttribute('aria-label', options.label?.trim() ? `${options.label.trim()}, 3D view` : '3D view');
  container.classList.add('model-panel');
  container.append(heading, stage);
  void renderModelStage(stage, options.url, { autoRotate: options.autoRotate !== false, setPanelFullscreen: options.setPanelFullscreen });
  return {
    dispose() {
      stage.cleanupModel?.();
      heading.remove();
      stage.remove();
    },
  };
}
