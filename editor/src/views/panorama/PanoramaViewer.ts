// The editor's look-around view of one scene: the panorama on the inside of a sphere, turned by dragging
// and zoomed with the wheel, with the scene's hotspot markers. It lives as long as its element: showing
// another scene swaps the picture, while edits of the same scene keep the picture and the author's pose.

import * as THREE from 'three';
import type { TourAsset, TourScene, ViewState } from '../../model.ts';
import { sphericalPosition, wrapYaw } from '../../model.ts';
import { MarkerLayer } from './markers.ts';
import { PanoramaPicture, pictureKey } from './picture.ts';
import type { LoadOutcome } from './picture.ts';

export const PANORAMA_RADIUS = 8;
const MIN_FOV = 30;
const MAX_FOV = 100;
const PITCH_LIMIT = 85;

export interface PanoramaViewerEvents {
  /** The author turned or zoomed the view. */
  onPose(pose: ViewState): void;
  /** The picture of the shown scene loaded (or failed). */
  onPicture(outcome: LoadOutcome): void;
}

export class PanoramaViewer {
  private readonly renderer: THREE.WebGLRenderer;
  private readonly camera = new THREE.PerspectiveCamera(75, 1, 0.1, 100);
  private readonly world = new THREE.Scene();
  private readonly geometry = new THREE.SphereGeometry(PANORAMA_RADIUS, 64, 32);
  private readonly material = new THREE.MeshBasicMaterial();
  private readonly markers: MarkerLayer;
  private readonly resizeObserver: ResizeObserver;
  private readonly detach: () => void;
  private picture: PanoramaPicture | null = null;
  private shownKey: string | null = null;
  private shownSceneId: string | null = null;
  private pose: ViewState = { yaw: 0, pitch: 0, fov: 75 };
  private frame = 0;

  /** Throws when the browser gives no WebGL. */
  constructor(
    private readonly host: HTMLElement,
    private readonly events: PanoramaViewerEvents,
  ) {
    this.renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
    host.appendChild(this.renderer.domElement);
    this.geometry.scale(-1, 1, 1);
    this.world.add(new THREE.Mesh(this.geometry, this.material));
    this.markers = new MarkerLayer(this.world);
    this.resizeObserver = new ResizeObserver(() => this.resize());
    this.resizeObserver.observe(host);
    this.detach = this.listen(this.renderer.domElement);
    this.resize();
  }

  /**
   * Shows a scene: a new picture only when the picture changed; the pose resets only for another scene.
   * Answers true when a new picture started loading.
   */
  show(scene: TourScene, asset: TourAsset | undefined): boolean {
    const key = pictureKey(scene, asset);
    const replaced = key !== this.shownKey;
    if (replaced) {
      this.replacePicture(key, scene, asset);
      if (scene.id !== this.shownSceneId) this.turnTo(scene.initialView);
      this.shownSceneId = scene.id;
    } else {
      this.picture?.follow(scene);
    }
    this.markers.show(scene.hotspots);
    this.render();
    return replaced;
  }

  /** Turns the view (keeping the field of view when none is given). */
  turnTo(view: Partial<ViewState> | undefined): void {
    this.pose = { yaw: view?.yaw ?? 0, pitch: view?.pitch ?? 0, fov: view?.fov ?? 75 };
    this.render();
    this.events.onPose({ ...this.pose });
  }

  get currentPose(): ViewState {
    return { ...this.pose };
  }

  private replacePicture(key: string, scene: TourScene, asset: TourAsset | undefined): void {
    this.picture?.dispose();
    this.shownKey = key;
    const picture = new PanoramaPicture(scene, asset, (outcome) => {
      if (this.picture !== picture) return;
      this.render();
      this.events.onPicture(outcome);
    });
    this.picture = picture;
    this.material.map = picture.texture;
    this.material.needsUpdate = true;
  }

  private render(): void {
    if (this.frame) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      const target = sphericalPosition(this.pose.yaw, this.pose.pitch, 1);
      this.camera.fov = this.pose.fov;
      this.camera.updateProjectionMatrix();
      this.camera.lookAt(target.x, target.y, target.z);
      this.renderer.render(this.world, this.camera);
      if (this.picture?.isVideo) this.render();
    });
  }

  private resize(): void {
    const width = Math.max(1, this.host.clientWidth);
    const height = Math.max(1, this.host.clientHeight);
    this.renderer.setSize(width, height, false);
    this.camera.aspect = width / height;
    this.render();
  }

  /** Drag to look around, wheel to zoom; answers the function that stops listening. */
  private listen(canvas: HTMLCanvasElement): () => void {
    let drag: { x: number; y: number } | null = null;
    const moved = () => {
      this.render();
      this.events.onPose({ ...this.pose });
    };
    const onDown = (event: PointerEvent) => {
      drag = { x: event.clientX, y: event.clientY };
      canvas.setPointerCapture(event.pointerId);
      this.host.classList.add('dragging');
    };
    const onMove = (event: PointerEvent) => {
      if (!drag) return;
      const degreesPerPixel = this.pose.fov / Math.max(1, this.host.clientHeight);
      const yaw = wrapYaw(this.pose.yaw - (event.clientX - drag.x) * degreesPerPixel);
      const pitch = Math.max(-PITCH_LIMIT, Math.min(PITCH_LIMIT, this.pose.pitch + (event.clientY - drag.y) * degreesPerPixel));
      this.pose = { ...this.pose, yaw, pitch };
      drag = { x: event.clientX, y: event.clientY };
      moved();
    };
    const onUp = () => {
      drag = null;
      this.host.classList.remove('dragging');
    };
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      this.pose = { ...this.pose, fov: Math.max(MIN_FOV, Math.min(MAX_FOV, this.pose.fov + event.deltaY * 0.05)) };
      moved();
    };
    canvas.addEventListener('pointerdown', onDown);
    canvas.addEventListener('pointermove', onMove);
    canvas.addEventListener('pointerup', onUp);
    canvas.addEventListener('pointercancel', onUp);
    canvas.addEventListener('wheel', onWheel, { passive: false });
    return () => {
      canvas.removeEventListener('pointerdown', onDown);
      canvas.removeEventListener('pointermove', onMove);
      canvas.removeEventListener('pointerup', onUp);
      canvas.removeEventListener('pointercancel', onUp);
      canvas.removeEventListener('wheel', onWheel);
    };
  }

  dispose(): void {
    if (this.frame) cancelAnimationFrame(this.frame);
    this.resizeObserver.disconnect();
    this.detach();
    this.picture?.dispose();
    this.markers.dispose();
    this.material.dispose();
    this.geometry.dispose();
    this.renderer.dispose();
    this.renderer.domElement.remove();
  }
}
