// Looking around by hand: dragging on the stage, the wheel zoom and the arrow keys (not while a panel is open). Every press,
// release and key press anywhere on the page is told to the others as `visitorInput`; a press and
// release on the stage that did not drag is told as `stageClick`.

import type { PlayerCore } from '../../core/index.ts';
import { requireId } from '../../core/dom.ts';
import { draggedView, isClickDistance, KEY_PITCH_STEP, KEY_YAW_STEP, wheelFov } from '../../core/math.ts';

const KEY_TURNS: Record<string, { yaw: number; pitch: number }> = {
  ArrowLeft: { yaw: -KEY_YAW_STEP, pitch: 0 },
  ArrowRight: { yaw: KEY_YAW_STEP, pitch: 0 },
  ArrowUp: { yaw: 0, pitch: KEY_PITCH_STEP },
  ArrowDown: { yaw: 0, pitch: -KEY_PITCH_STEP },
};

/** How far one wheel notch zooms an in-world panel's attachment. */
const VR_WHEEL_STEP = 0.12;

export function installInput(core: PlayerCore): void {
  const { view, modes, events } = core;
  const stage = requireId('stage');
  let drag: { x: number; y: number; yaw: number; pitch: number } | null = null;
  let press: { id: number; x: number; y: number } | null = null;

  const endDrag = (event: PointerEvent) => {
    drag = null;
    modes.set('dragging', false);
    if (stage.hasPointerCapture(event.pointerId)) stage.releasePointerCapture(event.pointerId);
    stage.classList.remove('dragging');
  };
  stage.addEventListener('pointerdown', (event) => {
    press = { id: event.pointerId, x: event.clientX, y: event.clientY };
    if (!modes.is('vrPanel')) {
      drag = { x: event.clientX, y: event.clientY, yaw: view.yaw, pitch: view.pitch };
      modes.set('dragging', true);
    }
    try {
      stage.setPointerCapture(event.pointerId);
    } catch {
      // The pointer is already gone.
    }
    stage.classList.add('dragging');
  });
  stage.addEventListener('pointermove', (event) => {
    if (drag) view.set(draggedView(drag.yaw, drag.pitch, event.clientX - drag.x, event.clientY - drag.y));
  });
  stage.addEventListener('pointerup', (event) => {
    endDrag(event);
    const pressed = press;
    press = null;
    if (!pressed || pressed.id !== event.pointerId || !isClickDistance(event.clientX - pressed.x, event.clientY - pressed.y)) return;
    const rect = stage.getBoundingClientRect();
    events.emit('stageClick', { x: event.clientX - rect.left, y: event.clientY - rect.top, width: rect.width, height: rect.height });
  });
  stage.addEventListener('pointercancel', endDrag);
  stage.addEventListener(
    'wheel',
    (event) => {
      event.preventDefault();
      // While an in-world panel shows an attachment, the wheel zooms it instead of the view.
      const zoomedPanel = event.deltaY !== 0 && modes.is('vrPanel') && core.services.get('zoomVrPanel')?.(event.deltaY < 0 ? VR_WHEEL_STEP : -VR_WHEEL_STEP);
      if (!zoomedPanel) view.set({ fov: wheelFov(view.fov, event.deltaY) });
      events.emit('visitorInput', { kind: 'wheel', target: event.target });
    },
    { passive: false },
  );

  // While a panel is open the keys are its own (scrolling it, paging a document, turning a model).
  window.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey || modes.is('panelOpen')) return;
    const turn = KEY_TURNS[event.key];
    if (!turn) return;
    event.preventDefault();
    view.set({ yaw: view.yaw + turn.yaw, pitch: view.pitch + turn.pitch });
  });

  document.addEventListener('pointerdown', (event) => events.emit('visitorInput', { kind: 'press', target: event.target }), true);
  document.addEventListener('keydown', (event) => events.emit('visitorInput', { kind: 'key', target: event.target }), true);
  document.addEventListener('pointerup', (event) => events.emit('visitorInput', { kind: 'release', target: event.target }), true);
}
