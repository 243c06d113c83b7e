// The editor's look-around view of one scene: the panorama on the inside of a sphere, looked around with
// an orbit control, the scene's hotspots drawn as visitors see them, and the editing gestures (placing,
// dragging markers, reshaping and moving highlights). It lives as long as its element: showing another
// scene swaps the picture, while edits of the same scene keep the picture and the author's pose.

import * as THREE from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { CSS3DRenderer } from 'three/examples/jsm/renderers/CSS3DRenderer.js';
import { directionOfPoint, sphericalPosition, type Hotspot, type TourAsset, type TourScene, type ViewDirection, type ViewState } from '../../model.ts';
import { iconSvgBodies } from '../../../../player/generator/icons.ts';
import { HOTSPOT_POLYGON_RADIUS } from '../../../../player/present/shapeGeometry.ts';
import {
  blendDirections,
  canRemoveCorner,
  cornerAt,
  CornerPresses,
  draggedPosition,
  easeInOutQuad,
  edgeMiddle,
  FOCUS_TURN_MS,
  grabOffset,
  isBeyondDragThreshold,
  pickOnSphere,
  shiftedShape,
  withCorner,
  withCornerAdded,
  withoutCorner,
} from './editing.ts';
import { cornersOf, HighlightLayer } from './highlights.ts';
import { MarkerLayer, positionOf } from './markers.ts';
import { PinnedNodes } from './pinned.ts';
import { PanoramaPicture, pictureKey, samePicture, type PictureKey } from './picture.ts';
import type { LoadOutcome } from './picture.ts';

export const PANORAMA_RADIUS = 8;
const CAMERA_OFFSET = 0.1;
const DEFAULT_FOV = 75;

/** A request to turn the view; a new `id` asks for a turn. */
export interface FocusRequest {
  yaw: number;
  pitch: number;
  id: string | number;
}

/** What the editor hears from the view; a callback left out switches its gesture off. */
export interface PanoramaCallbacks {
  onSelectHotspot?(id: string | null): void;
  onActivateHotspot?(hotspot: Hotspot): void;
  onCameraPoseChange?(pose: ViewState): void;
  onMoveHotspot?(id: string, position: ViewDirection): void;
  /** Given only while a placement is pending. */
  onPlaceHotspot?(position: ViewDirection): void;
  onUpdatePolygon?(id: string, corners: ViewDirection[]): void;
  /** The context menu of a hotspot, asked for at a page position. */
  onHotspotMenu?(hotspot: Hotspot, at: { x: number; y: number }): void;
}

export interface PanoramaViewerEvents {
  /** The picture of the shown scene loaded (or failed). */
  onPicture(outcome: LoadOutcome): void;
  /** The editor's callbacks as they are now. */
  callbacks(): PanoramaCallbacks;
}

type Drag =
  | { kind: 'point'; hotspotId: string; from: ViewDirection; offset: ViewDirection | null }
  | { kind: 'corner'; hotspotId: string; index: number; corners: ViewDirection[] }
  | { kind: 'shape'; hotspotId: string; start: ViewDirection; corners: ViewDirection[] };

/** The pointer press of the gesture under way, and whether it went beyond the drag threshold. */
interface Press {
  x: number;
  y: number;
  moved: boolean;
}

export class PanoramaViewer {
  private readonly renderer: THREE.WebGLRenderer;
  private readonly css = new CSS3DRenderer();
  private readonly camera = new THREE.PerspectiveCamera(DEFAULT_FOV, 1, 0.01, 100);
  private readonly world = new THREE.Scene();
  private readonly geometry = new THREE.SphereGeometry(PANORAMA_RADIUS, 96, 48);
  private readonly material = new THREE.MeshBasicMaterial();
  private readonly controls: OrbitControls;
  private readonly raycaster = new THREE.Raycaster();
  private readonly ndc = new THREE.Vector2();
  /** Where the canvas stands on the page while a drag lasts. */
  private dragRect: DOMRect | null = null;
  private readonly markers: MarkerLayer;
  private readonly highlights: HighlightLayer;
  private readonly flatMarkers: HTMLElement;
  private readonly pins: HTMLElement;
  private readonly labels: PinnedNodes;
  private readonly handles: PinnedNodes;
  private readonly cornerPresses = new CornerPresses();
  private readonly resizeObserver: ResizeObserver;
  private readonly detach: () => void;
  private picture: PanoramaPicture | null = null;
  private shownKey: PictureKey | null = null;
  private scene: TourScene | null = null;
  private shownView: string | null = null;
  private selectedId: string | null = null;
  private placing = false;
  private drag: Drag | null = null;
  /** Where the drag under way has put its marker or corners, ahead of the document. */
  private draggedPoint: ViewDirection | null = null;
  private draggedCorners: ViewDirection[] | null = null;
  private press: Press | null = null;
  private turn: { from: THREE.Vector3; to: THREE.Vector3; start: number } | null = null;
  private lastFocusId: string | number | null = null;
  private frame = 0;
  private size = { width: 1, height: 1 };

  /** Throws when the browser gives no WebGL. */
  constructor(
    private readonly host: HTMLElement,
    private readonly events: PanoramaViewerEvents,
  ) {
    this.renderer = new THREE.WebGLRenderer({ antialias: false });
    this.renderer.setPixelRatio(Math.min(1.5, Math.max(1, window.devicePixelRatio || 1)));
    const canvas = this.renderer.domElement;
    host.appendChild(canvas);
    this.css.domElement.classList.add('pano-markers');
    host.appendChild(this.css.domElement);
    this.flatMarkers = document.createElement('div');
    this.flatMarkers.className = 'pano-markers';
    host.appendChild(this.flatMarkers);
    this.pins = document.createElement('div');
    this.pins.className = 'pano-pins';
    host.appendChild(this.pins);
    this.labels = new PinnedNodes(this.pins, HOTSPOT_POLYGON_RADIUS);
    this.handles = new PinnedNodes(this.pins, HOTSPOT_POLYGON_RADIUS);

    this.geometry.scale(-1, 1, 1);
    this.world.add(new THREE.Mesh(this.geometry, this.material));
    this.markers = new MarkerLayer(this.world, this.flatMarkers, iconSvgBodies, {
      onPointerDown: (hotspot, event) => this.pressMarker(hotspot, event),
      onClick: (hotspot) => this.clickHotspot(hotspot),
      onContextMenu: (hotspot, event) => this.openMenu(hotspot, event, this.markers.nodeOf(hotspot.id)),
    });
    this.highlights = new HighlightLayer(this.world);

    // The view's own listeners come first, so a press that starts an edit switches the orbit off
    // before the orbit control sees it.
    this.detach = this.listen(canvas);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.enablePan = false;
    this.controls.enableDamping = true;
    this.controls.dampingFactor = 0.08;
    this.controls.rotateSpeed = -0.45;
    this.controls.minDistance = CAMERA_OFFSET;
    this.controls.maxDistance = CAMERA_OFFSET;
    this.controls.addEventListener('change', () => {
      this.reportPose();
      this.invalidate();
    });
    this.aim(new THREE.Vector3(0, 0, -1));

    this.resizeObserver = new ResizeObserver(() => this.resize());
    this.resizeObserver.observe(host);
    this.resize();
  }

  /**
   * Shows a scene: a new picture only when the picture changed; the starting view only for another
   * scene or a changed starting view. Answers true when a new picture started loading.
   */
  show(scene: TourScene, asset: TourAsset | undefined, assets: readonly TourAsset[], selectedId: string | null): boolean {
    const key = pictureKey(scene, asset);
    const replaced = !samePicture(this.shownKey, key);
    if (replaced) this.replacePicture(key, scene, asset);
    else this.picture?.follow(scene);
    const view = JSON.stringify([scene.id, scene.initialView?.yaw ?? 0, scene.initialView?.pitch ?? 0, scene.initialView?.fov ?? DEFAULT_FOV]);
    if (view !== this.shownView) {
      this.shownView = view;
      this.turn = null;
      this.camera.fov = scene.initialView?.fov || DEFAULT_FOV;
      this.camera.updateProjectionMatrix();
      const { x, y, z } = sphericalPosition(scene.initialView?.yaw ?? 0, scene.initialView?.pitch ?? 0, 1);
      this.aim(new THREE.Vector3(x, y, z));
      this.reportPose();
    }
    if (this.scene && this.scene.id !== scene.id) this.endDrag();
    this.scene = scene;
    this.selectedId = selectedId;
    // While a shape or marker is dragged, the view shows it where the pointer is, ahead of the document.
    this.markers.show(scene.hotspots, assets, selectedId);
    this.highlights.show(scene.hotspots, selectedId);
    this.showDragAhead();
    this.refreshPins();
    this.invalidate();
    return replaced;
  }

  /** Whether a click on the panorama places a hotspot (the crosshair shows). */
  setPlacing(placing: boolean): void {
    this.placing = placing;
    this.host.classList.toggle('placing', placing);
    if (placing && this.highlights.setHovered(null)) this.invalidate();
    this.host.classList.remove('over-shape', 'over-shape-editable');
  }

  /** Turns the view toward a requested direction over 500 ms, once per request id. */
  focus(request: FocusRequest | null | undefined): void {
    if (!request || request.id === this.lastFocusId) return;
    this.lastFocusId = request.id;
    const { x, y, z } = sphericalPosition(request.yaw, request.pitch, 1);
    this.turn = { from: this.viewDirection(), to: new THREE.Vector3(x, y, z), start: performance.now() };
    this.invalidate();
  }

  /** Takes a request as already seen (the one present when the view appears). */
  skipFocus(request: FocusRequest | null | undefined): void {
    if (request) this.lastFocusId = request.id;
  }

  get currentPose(): ViewState {
    const { yaw, pitch } = directionOfPoint(this.viewDirection());
    return { yaw, pitch, fov: this.camera.fov };
  }

  // -------------------------------------------------------------------------------------------------
  // Camera

  private viewDirection(): THREE.Vector3 {
    return this.camera.getWorldDirection(new THREE.Vector3());
  }

  /** Camera at (0, 0, 0.1) looking along a unit direction; the orbit turns about the point 0.1 ahead. */
  private aim(direction: THREE.Vector3): void {
    this.camera.position.set(0, 0, CAMERA_OFFSET);
    const target = this.camera.position.clone().addScaledVector(direction, CAMERA_OFFSET);
    this.controls.target.copy(target);
    this.camera.lookAt(target);
    this.camera.updateMatrixWorld();
  }

  private reportPose(): void {
    this.events.callbacks().onCameraPoseChange?.(this.currentPose);
  }

  private stepTurn(now: number): boolean {
    const turn = this.turn;
    if (!turn) return false;
    const t = (now - turn.start) / FOCUS_TURN_MS;
    const { x, y, z } = blendDirections(turn.from, turn.to, easeInOutQuad(t));
    this.aim(new THREE.Vector3(x, y, z));
    this.reportPose();
    if (t >= 1) this.turn = null;
    return this.turn !== null;
  }

  // -------------------------------------------------------------------------------------------------
  // Drawing

  private replacePicture(key: PictureKey, scene: TourScene, asset: TourAsset | undefined): void {
    this.picture?.dispose();
    this.shownKey = key;
    const picture = new PanoramaPicture(scene, asset, (outcome) => {
      if (this.picture !== picture) return;
      this.invalidate();
      this.events.onPicture(outcome);
    });
    picture.texture.generateMipmaps = false;
    picture.texture.minFilter = THREE.LinearFilter;
    picture.texture.magFilter = THREE.LinearFilter;
    this.picture = picture;
    this.material.map = picture.texture;
    this.material.needsUpdate = true;
  }

  /** Asks for a frame; frames keep coming while something moves (damping, a turn, easing, a video). */
  invalidate(): void {
    if (this.frame) return;
    this.frame = requestAnimationFrame((now) => {
      this.frame = 0;
      const turning = this.stepTurn(now);
      // The orbit's own change event ignores steps below its distance threshold, which at a distance of
      // 0.1 are turns of half a degree: the easing-out is followed here until it is truly still, so no
      // leftover turn lands on a later frame.
      const before = this.viewDirection();
      if (!turning) this.controls.update();
      const coasting = before.angleTo(this.viewDirection()) > 1e-5;
      if (coasting) this.reportPose();
      const easing = this.highlights.step(now);
      this.renderer.render(this.world, this.camera);
      this.css.render(this.world, this.camera);
      this.markers.layout(this.camera, this.size.width, this.size.height);
      this.labels.layout(this.camera, this.size.width, this.size.height);
      this.handles.layout(this.camera, this.size.width, this.size.height);
      this.host.dataset.frames = String(Number(this.host.dataset.frames ?? 0) + 1);
      if (turning || coasting || easing || this.picture?.isVideo) this.invalidate();
    });
  }

  private resize(): void {
    const width = Math.max(1, this.host.clientWidth);
    const height = Math.max(1, this.host.clientHeight);
    this.size = { width, height };
    this.renderer.setSize(width, height, false);
    this.css.setSize(width, height);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
    this.invalidate();
  }

  /** Highlight labels at their shapes' centres, and the handles of the selected editable shape. */
  private refreshPins(): void {
    const keys = new Set<string>();
    for (const hotspot of this.highlights.hotspots()) {
      const centre = this.highlights.centreOf(hotspot.id);
      if (!centre) continue;
      const key = `label:${hotspot.id}`;
      const node = this.labels.get(key) ?? document.createElement('span');
      const mode = hotspot.labelMode || 'hover';
      const lit = hotspot.id === this.selectedId || hotspot.id === this.highlights.hovered;
      // Written only when changed: this runs on every edit, also on every step of a drag.
      const className = `viewer-hotspot-polygon-label label-${mode}${lit ? ' hovered' : ''}`;
      if (node.className !== className) node.className = className;
      if (node.textContent !== (hotspot.label || '')) node.textContent = hotspot.label || '';
      this.labels.pin(key, node, centre);
      keys.add(key);
    }
    this.labels.keepOnly(keys);
    this.refreshHandles();
  }

  private editableShape(): Hotspot | null {
    const hotspot = this.highlights.hotspots().find((h) => h.id === this.selectedId);
    return hotspot && this.canReshape(hotspot) ? hotspot : null;
  }

  private refreshHandles(): void {
    const hotspot = this.editableShape();
    const keys = new Set<string>();
    if (hotspot) {
      const corners = this.cornersShown(hotspot);
      corners.forEach((corner, index) => {
        const key = `corner:${index}`;
        this.handles.pin(key, this.handles.get(key) ?? this.cornerHandle(index), corner);
        keys.add(key);
        const next = corners[(index + 1) % corners.length];
        const addKey = `add:${index}`;
        this.handles.pin(addKey, this.handles.get(addKey) ?? this.addHandle(index), edgeMiddle(corner, next));
        keys.add(addKey);
      });
    }
    this.handles.keepOnly(keys);
  }

  private cornerHandle(index: number): HTMLElement {
    const node = document.createElement('button');
    node.type = 'button';
    node.className = 'pano-corner-handle';
    node.setAttribute('aria-label', `Corner ${index + 1} - drag to reshape, double-click to remove`);
    node.title = 'Drag to reshape - double-click to remove';
    node.addEventListener('pointerdown', (event) => {
      event.stopPropagation();
      event.preventDefault();
      this.pressCorner(index, event);
    });
    return node;
  }

  private addHandle(edge: number): HTMLElement {
    const node = document.createElement('button');
    node.type = 'button';
    node.className = 'pano-add-handle';
    node.textContent = '+';
    node.setAttribute('aria-label', 'Add a corner here');
    node.title = 'Drag to add a corner';
    node.addEventListener('pointerdown', (event) => {
      event.stopPropagation();
      event.preventDefault();
      this.pressAddHandle(edge, event);
    });
    return node;
  }

  // -------------------------------------------------------------------------------------------------
  // Gestures

  private canReshape(hotspot: Hotspot): boolean {
    return Boolean(this.events.callbacks().onUpdatePolygon) && !hotspot.locked;
  }

  /** The yaw and pitch of the photo point under a page position. */
  private pickAt(clientX: number, clientY: number): ViewDirection {
    this.aimRay(clientX, clientY);
    const { origin, direction } = this.raycaster.ray;
    return pickOnSphere(origin, direction, PANORAMA_RADIUS);
  }

  private aimRay(clientX: number, clientY: number): void {
    // A drag measures the canvas once, at its start: measuring on every move would make the browser
    // lay out the page edits of the previous move at once.
    const rect = this.dragRect ?? this.renderer.domElement.getBoundingClientRect();
    this.ndc.set(((clientX - rect.left) / rect.width) * 2 - 1, -((clientY - rect.top) / rect.height) * 2 + 1);
    this.camera.updateMatrixWorld();
    this.raycaster.setFromCamera(this.ndc, this.camera);
  }

  private highlightAt(clientX: number, clientY: number): Hotspot | null {
    if (this.placing) return null;
    this.aimRay(clientX, clientY);
    return this.highlights.hit(this.raycaster);
  }

  private startPress(event: PointerEvent): void {
    this.press = { x: event.clientX, y: event.clientY, moved: false };
  }

  private startDrag(drag: Drag): void {
    this.drag = drag;
    this.dragRect = this.renderer.domElement.getBoundingClientRect();
    this.controls.enabled = false;
  }

  private endDrag(): void {
    this.draggedCorners = null;
    this.draggedPoint = null;
    if (!this.drag) return;
    this.drag = null;
    this.dragRect = null;
    this.controls.enabled = true;
    this.host.classList.remove('grabbing');
  }

  private pressMarker(hotspot: Hotspot, event: PointerEvent): void {
    this.startPress(event);
    const callbacks = this.events.callbacks();
    callbacks.onSelectHotspot?.(hotspot.id);
    if (callbacks.onMoveHotspot && !hotspot.locked) {
      this.startDrag({ kind: 'point', hotspotId: hotspot.id, from: positionOf(hotspot), offset: null });
    }
  }

  private clickHotspot(hotspot: Hotspot): void {
    const dragged = this.press?.moved;
    this.press = null;
    if (dragged) return;
    const callbacks = this.events.callbacks();
    callbacks.onSelectHotspot?.(hotspot.id);
    callbacks.onActivateHotspot?.(hotspot);
  }

  /** Selects the hotspot and asks for its menu at the pointer (or, from the keyboard, at its marker). */
  private openMenu(hotspot: Hotspot, event: MouseEvent, node: HTMLElement | undefined): void {
    const callbacks = this.events.callbacks();
    if (!callbacks.onHotspotMenu) return;
    callbacks.onSelectHotspot?.(hotspot.id);
    let at = { x: event.clientX, y: event.clientY };
    if (node && at.x === 0 && at.y === 0) {
      const box = node.getBoundingClientRect();
      at = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    }
    callbacks.onHotspotMenu(hotspot, at);
  }

  private pressCorner(index: number, event: PointerEvent): void {
    const hotspot = this.editableShape();
    if (!hotspot) return;
    this.startPress(event);
    const corners = this.cornersShown(hotspot);
    if (this.cornerPresses.isDoublePress(hotspot.id, index, event.timeStamp) && canRemoveCorner(corners)) {
      this.reshape(hotspot.id, withoutCorner(corners, index));
      return;
    }
    this.startDrag({ kind: 'corner', hotspotId: hotspot.id, index, corners });
  }

  private pressAddHandle(edge: number, event: PointerEvent): void {
    const hotspot = this.editableShape();
    if (!hotspot) return;
    this.startPress(event);
    const added = withCornerAdded(this.cornersShown(hotspot), edge);
    this.reshape(hotspot.id, added.corners);
    this.startDrag({ kind: 'corner', hotspotId: hotspot.id, index: added.index, corners: added.corners });
  }

  /** Reports new corners and shows them at once. */
  private reshape(hotspotId: string, corners: ViewDirection[]): void {
    this.events.callbacks().onUpdatePolygon?.(hotspotId, corners);
    this.highlights.reshape(hotspotId, corners);
    this.refreshPins();
    this.invalidate();
  }

  /** The corners of a shape as shown: the dragged ones while a drag of it lasts. */
  private cornersShown(hotspot: Hotspot): ViewDirection[] {
    const drag = this.drag;
    if (drag && drag.kind !== 'point' && drag.hotspotId === hotspot.id) return this.draggedCorners ?? drag.corners;
    return cornersOf(hotspot);
  }

  /** A document that does not carry the drag's latest step yet still shows the drag. */
  private showDragAhead(): void {
    const drag = this.drag;
    if (!drag) return;
    if (drag.kind === 'point' && this.draggedPoint) this.markers.moveTo(drag.hotspotId, this.draggedPoint);
    if (drag.kind !== 'point' && this.draggedCorners) this.highlights.reshape(drag.hotspotId, this.draggedCorners);
  }

  private moveDrag(event: PointerEvent): void {
    const drag = this.drag;
    if (!drag) return;
    const picked = this.pickAt(event.clientX, event.clientY);
    const callbacks = this.events.callbacks();
    if (drag.kind === 'point') {
      if (!drag.offset) {
        drag.offset = grabOffset(picked, drag.from);
        return;
      }
      const position = draggedPosition(picked, drag.offset);
      this.draggedPoint = position;
      this.markers.moveTo(drag.hotspotId, position);
      this.invalidate();
      callbacks.onMoveHotspot?.(drag.hotspotId, position);
      return;
    }
    const corners = drag.kind === 'corner' ? withCorner(drag.corners, drag.index, cornerAt(picked)) : shiftedShape(drag.corners, drag.start, picked);
    this.draggedCorners = corners;
    this.reshape(drag.hotspotId, corners);
  }

  /** Listeners on the canvas (look-around is the orbit control's) and on the window for drags. */
  private listen(canvas: HTMLCanvasElement): () => void {
    const onCanvasDown = (event: PointerEvent) => {
      this.startPress(event);
      const hit = this.highlightAt(event.clientX, event.clientY);
      if (hit && event.button === 0 && hit.id === this.selectedId && this.canReshape(hit)) {
        this.startDrag({ kind: 'shape', hotspotId: hit.id, start: this.pickAt(event.clientX, event.clientY), corners: cornersOf(hit) });
      }
    };
    const onCanvasClick = (event: MouseEvent) => {
      const dragged = this.press?.moved;
      this.press = null;
      if (dragged) return;
      const place = this.events.callbacks().onPlaceHotspot;
      if (this.placing && place) {
        place(this.pickAt(event.clientX, event.clientY));
        return;
      }
      const hit = this.highlightAt(event.clientX, event.clientY);
      if (hit) this.clickHotspot(hit);
    };
    const onCanvasHover = (event: PointerEvent) => {
      if (this.drag || event.buttons) return;
      const hit = this.highlightAt(event.clientX, event.clientY);
      this.host.classList.toggle('over-shape', Boolean(hit));
      this.host.classList.toggle('over-shape-editable', Boolean(hit && this.canReshape(hit)));
      if (this.highlights.setHovered(hit?.id ?? null)) {
        this.refreshPins();
        this.invalidate();
      }
    };
    const onCanvasMenu = (event: MouseEvent) => {
      const hit = this.highlightAt(event.clientX, event.clientY);
      if (!hit || !this.events.callbacks().onHotspotMenu) return;
      event.preventDefault();
      this.openMenu(hit, event, undefined);
    };
    const onMove = (event: PointerEvent) => {
      if (this.press && !this.press.moved && isBeyondDragThreshold(this.press, { x: event.clientX, y: event.clientY })) {
        this.press.moved = true;
        // From now on nothing but the canvas takes the pointer, so markers passed over cannot catch it.
        if (this.drag) this.host.classList.add('grabbing');
      }
      this.moveDrag(event);
    };
    const onUp = () => this.endDrag();
    canvas.addEventListener('pointerdown', onCanvasDown);
    canvas.addEventListener('click', onCanvasClick);
    canvas.addEventListener('pointermove', onCanvasHover);
    canvas.addEventListener('contextmenu', onCanvasMenu);
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onUp);
    return () => {
      canvas.removeEventListener('pointerdown', onCanvasDown);
      canvas.removeEventListener('click', onCanvasClick);
      canvas.removeEventListener('pointermove', onCanvasHover);
      canvas.removeEventListener('contextmenu', onCanvasMenu);
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onUp);
    };
  }

  dispose(): void {
    if (this.frame) cancelAnimationFrame(this.frame);
    this.resizeObserver.disconnect();
    this.detach();
    this.controls.dispose();
    this.picture?.dispose();
    this.markers.dispose();
    this.highlights.dispose();
    this.labels.dispose();
    this.handles.dispose();
    this.material.dispose();
    this.geometry.dispose();
    this.renderer.dispose();
    this.renderer.domElement.remove();
    this.css.domElement.remove();
    this.flatMarkers.remove();
    this.pins.remove();
  }
}
