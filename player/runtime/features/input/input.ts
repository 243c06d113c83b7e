// Visitor input of the viewer: pointer looking and clicks on the stage, the wheel zoom, the arrow keys,
// the visitor-input rule and the fullscreen button.

import { byId, requireId, setButtonLabel } from '../../core/dom.ts';
import { draggedView, isClickDistance, KEY_PITCH_STEP, KEY_YAW_STEP, PITCH_LIMIT, clamp, wheelFov } from '../../core/math.ts';
import { view } from '../../core/state.ts';
import { updateCamera } from '../../core/viewer.ts';
import { pauseAutoRotate } from '../autoRotate/autoRotate.ts';
import { closeMessagePanel } from '../panels/panels.ts';
import { isDesktopVrActive, isVrPanelOpen, hideVrHoverLabel } from '../vr/vr.ts';
import { isWelcomeOpen } from '../chrome/chrome.ts';
import { raycastHotspotPolygonAt, setHoveredPolygon } from '../floorMarkers/floorMarkers.ts';
import { activateHotspot } from '../../hotspots/hotspots.ts';
import { noteVisitorInteraction, pauseGuidedTourForInput } from '../guidedTour/guidedTour.ts';
import { forgetMotionOffset } from '../motion/motion.ts';
import { uiIcons } from '../../core/uiIcons.ts';

interface DragStart {
  x: number;
  y: number;
  yaw: number;
  pitch: number;
}

const pointer = {
  drag: null as DragStart | null,
  press: null as { x: number; y: number } | null,
  suppressClick: false,
};

export function isDragging(): boolean {
  return pointer.drag !== null;
}

function wireStage(stage: HTMLElement): void {
  stage.addEventListener('pointerdown', (event) => {
    if (!isVrPanelOpen()) pointer.drag = { x: event.clientX, y: event.clientY, yaw: view.yaw, pitch: view.pitch };
    pointer.press = { x: event.clientX, y: event.clientY };
    try {
      stage.setPointerCapture(event.pointerId);
    } catch {
      // The pointer is already gone.
    }
    stage.classList.add('dragging');
    hideVrHoverLabel();
  });
  stage.addEventListener('pointermove', (event) => {
    const drag = pointer.drag;
    if (drag) {
      const next = draggedView(drag.yaw, drag.pitch, event.clientX - drag.x, event.clientY - drag.y);
      view.yaw = next.yaw;
      view.pitch = next.pitch;
      updateCamera();
    } else if (event.pointerType !== 'touch') {
      setHoveredPolygon(raycastHotspotPolygonAt(event));
    }
  });
  const release = (event: PointerEvent) => {
    const press = pointer.press;
    pointer.suppressClick = Boolean(press && !isClickDistance(event.clientX - press.x, event.clientY - press.y));
    pointer.drag = null;
    pointer.press = null;
    if (stage.hasPointerCapture(event.pointerId)) stage.releasePointerCapture(event.pointerId);
    stage.classList.remove('dragging');
  };
  stage.addEventListener('pointerup', release);
  stage.addEventListener('pointercancel', (event) => {
    release(event);
    pointer.suppressClick = false;
  });
  stage.addEventListener('click', (event) => {
    if (pointer.suppressClick) {
      pointer.suppressClick = false;
      return;
    }
    if (isDesktopVrActive() || isWelcomeOpen()) return;
    const hit = raycastHotspotPolygonAt(event);
    const hotspot = hit?.userData?.hotspot;
    if (hotspot) activateHotspot(hotspot);
  });
  stage.addEventListener('pointerleave', () => setHoveredPolygon(null));
  stage.addEventListener(
    'wheel',
    (event) => {
      event.preventDefault();
      view.fov = wheelFov(view.fov, event.deltaY);
      updateCamera();
      pauseAutoRotate();
      pauseGuidedTourForInput();
    },
    { passive: false },
  );
}

function wireKeys(): void {
  window.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
    switch (event.key) {
      case 'Escape':
        closeMessagePanel();
        return;
      case 'ArrowLeft':
        view.yaw -= KEY_YAW_STEP;
        break;
      case 'ArrowRight':
        view.yaw += KEY_YAW_STEP;
        break;
      case 'ArrowUp':
        view.pitch = clamp(view.pitch + KEY_PITCH_STEP, -PITCH_LIMIT, PITCH_LIMIT);
        break;
      case 'ArrowDown':
        view.pitch = clamp(view.pitch - KEY_PITCH_STEP, -PITCH_LIMIT, PITCH_LIMIT);
        break;
      default:
        return;
    }
    event.preventDefault();
    updateCamera();
  });
}

function wireVisitorInput(): void {
  document.addEventListener('pointerdown', noteVisitorInteraction, true);
  document.addEventListener('keydown', noteVisitorInteraction, true);
  document.addEventListener(
    'pointerup',
    () => {
      pauseAutoRotate();
      forgetMotionOffset();
    },
    true,
  );
}

function updateFullscreenButton(): void {
  const button = byId('fullscreenToggle');
  if (!button) return;
  const inFullscreen = Boolean(document.fullscreenElement);
  button.innerHTML = inFullscreen ? uiIcons.exitFullscreen : uiIcons.enterFullscreen;
  setButtonLabel(button, inFullscreen ? 'Exit fullscreen' : 'Enter fullscreen');
}

function wireFullscreen(): void {
  byId('fullscreenToggle')?.addEventListener('click', () => {
    const request = document.fullscreenElement ? document.exitFullscreen() : byId('tour')?.requestFullscreen();
    request?.catch(() => undefined);
  });
  document.addEventListener('fullscreenchange', updateFullscreenButton);
}

export function setUpInput(): void {
  wireStage(requireId('stage'));
  wireKeys();
  wireVisitorInput();
  wireFullscreen();
}
