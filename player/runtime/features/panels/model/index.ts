// The 3D model block of the information panel: a heading and the model stage. The panel frame mounts
// it into its body; three.js's loader add-ons are imported only when the first model is shown.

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
}

export interface MountedViewer {
  dispose(): void;
}

export function mount(container: HTMLElement, options: ModelViewerOptions): MountedViewer {
  const block = createElement('div', 'model-panel');
  const heading = createElement('span', 'model-heading');
  heading.innerHTML = modelIcons.object;
  heading.append(' 3D view');
  const stage: ModelStageElement = createElement('div', 'model-stage');
  stage.setAttribute('role', 'img');
  stage.setAttribute('aria-label', options.label?.trim() ? `${options.label.trim()}, 3D view` : '3D view');
  block.append(heading, stage);
  container.append(block);
  const panel = container.closest<HTMLElement>('#message');
  void renderModelStage(stage, options.url, { autoRotate: options.autoRotate !== false, panel });
  return {
    dispose() {
      stage.cleanupModel?.();
      panel?.classList.remove('model-fullscreen-open');
      block.remove();
    },
  };
}
