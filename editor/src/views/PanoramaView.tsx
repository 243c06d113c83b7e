// A simple look-around view of the active scene: the panorama on the inside of a sphere, turned by
// dragging and zoomed with the wheel. Directions follow the tour's one convention (document/direction).

import { useEffect, useRef, useState } from 'react';
import { AlertTriangle, ImageOff } from 'lucide-react';
import * as THREE from 'three';
import type { TourAsset, TourScene, ViewState } from '../model.ts';
import { hotspotColor, isVideoPanoramaAsset, sphericalPosition, wrapYaw } from '../model.ts';
import { generatePlaceholderPanorama } from '../import/placeholder.ts';
import { panoramaShapeWarning, reportPicture } from '../import/pictures.ts';
import type { PictureSize } from '../import/pictures.ts';

export const PANORAMA_RADIUS = 8;
/** Markers stand a little in front of the panorama sphere. */
const MARKER_RADIUS = 7.4;
const MIN_FOV = 30;
const MAX_FOV = 100;

export interface PanoramaViewProps {
  scene: TourScene;
  asset: TourAsset | undefined;
  onCamera?: (view: ViewState) => void;
  onReady?: () => void;
}

/** A round marker picture in the hotspot's colour. */
function markerTexture(color: string): THREE.CanvasTexture {
  const canvas = document.createElement('canvas');
  canvas.width = 128;
  canvas.height = 128;
  const ctx = canvas.getContext('2d');
  if (ctx) {
    ctx.fillStyle = 'rgba(255, 255, 255, 0.92)';
    ctx.beginPath();
    ctx.arc(64, 64, 54, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = color;
    ctx.beginPath();
    ctx.arc(64, 64, 42, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = 'rgba(255, 255, 255, 0.95)';
    ctx.beginPath();
    ctx.arc(64, 64, 14, 0, Math.PI * 2);
    ctx.fill();
  }
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  return texture;
}

/** What loading the scene's picture gave: the media, the generated stand-in, or a failure. */
type LoadOutcome = { source: 'media'; size?: PictureSize } | { source: 'placeholder' } | { source: 'error' };

function textureFor(
  scene: TourScene,
  asset: TourAsset | undefined,
  onLoad: (outcome: LoadOutcome) => void,
): { texture: THREE.Texture; dispose: () => void } {
  const url = asset?.objectUrl || asset?.dataUrl;
  if (url && isVideoPanoramaAsset(asset)) {
    const video = document.createElement('video');
    video.src = url;
    video.crossOrigin = 'anonymous';
    video.loop = true;
    video.muted = true;
    video.playsInline = true;
    void video.play().catch(() => undefined);
    const texture = new THREE.VideoTexture(video);
    texture.colorSpace = THREE.SRGBColorSpace;
    video.addEventListener('loadeddata', () => onLoad({ source: 'media' }), { once: true });
    video.addEventListener('error', () => onLoad({ source: 'error' }), { once: true });
    return {
      texture,
      dispose: () => {
        video.pause();
        video.removeAttribute('src');
        video.load();
        texture.dispose();
      },
    };
  }
  if (url) {
    const texture = new THREE.TextureLoader().load(
      url,
      (loaded) => {
        const image = loaded.image as HTMLImageElement;
        const size = { width: image.naturalWidth || image.width, height: image.naturalHeight || image.height };
        reportPicture(url, size);
        onLoad({ source: 'media', size });
      },
      undefined,
      () => {
        reportPicture(url, null);
        // A record that never had a stored file (a generated scene) shows its generated room; the
        // author's own picture that fails shows the failure card.
        if (asset && !asset.sizeBytes && !asset.dataUrl) {
          texture.image = generatePlaceholderPanorama(scene);
          texture.needsUpdate = true;
          onLoad({ source: 'placeholder' });
        } else {
          onLoad({ source: 'error' });
        }
      },
    );
    texture.colorSpace = THREE.SRGBColorSpace;
    return { texture, dispose: () => texture.dispose() };
  }
  if (asset?.sizeBytes) {
    // A stored picture with nothing to load it from: its file is missing.
    const texture = new THREE.Texture();
    queueMicrotask(() => onLoad({ source: 'error' }));
    return { texture, dispose: () => texture.dispose() };
  }
  const texture = new THREE.CanvasTexture(generatePlaceholderPanorama(scene));
  texture.colorSpace = THREE.SRGBColorSpace;
  queueMicrotask(() => onLoad({ source: 'placeholder' }));
  return { texture, dispose: () => texture.dispose() };
}

export default function PanoramaView({ scene, asset, onCamera, onReady }: PanoramaViewProps) {
  const hostRef = useRef<HTMLDivElement | null>(null);
  const callbacks = useRef({ onCamera, onReady });
  callbacks.current = { onCamera, onReady };
  const [failed, setFailed] = useState(false);
  const [shapeWarning, setShapeWarning] = useState<string | null>(null);

  useEffect(() => {
    const host = hostRef.current;
    if (!host) return;
    let renderer: THREE.WebGLRenderer;
    try {
      renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
    } catch {
      host.dataset.webgl = 'unavailable';
      callbacks.current.onReady?.();
      return;
    }
    renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
    host.appendChild(renderer.domElement);
    const view: ViewState = {
      yaw: scene.initialView?.yaw ?? 0,
      pitch: scene.initialView?.pitch ?? 0,
      fov: scene.initialView?.fov ?? 75,
    };
    const camera = new THREE.PerspectiveCamera(view.fov, 1, 0.1, 100);
    const world = new THREE.Scene();
    const geometry = new THREE.SphereGeometry(PANORAMA_RADIUS, 64, 32);
    geometry.scale(-1, 1, 1);
    let frame = 0;
    const render = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        const target = sphericalPosition(view.yaw, view.pitch, 1);
        camera.fov = view.fov;
        camera.updateProjectionMatrix();
        camera.lookAt(target.x, target.y, target.z);
        renderer.render(world, camera);
        if (isVideo) render();
      });
    };
    const isVideo = isVideoPanoramaAsset(asset);
    const { texture, dispose } = textureFor(scene, asset, (outcome) => {
      render();
      host.dataset.source = outcome.source;
      host.dataset.ready = 'true';
      setFailed(outcome.source === 'error');
      setShapeWarning(outcome.source === 'media' && outcome.size && asset ? panoramaShapeWarning(asset.name, outcome.size) : null);
      callbacks.current.onReady?.();
    });
    const material = new THREE.MeshBasicMaterial({ map: texture });
    world.add(new THREE.Mesh(geometry, material));
    const markers: THREE.Sprite[] = [];
    for (const hotspot of scene.hotspots) {
      const yaw = Number(hotspot.position?.yaw) || 0;
      const pitch = Number(hotspot.position?.pitch) || 0;
      const sprite = new THREE.Sprite(new THREE.SpriteMaterial({ map: markerTexture(hotspotColor(hotspot)), depthTest: false }));
      const p = sphericalPosition(yaw, pitch, MARKER_RADIUS);
      sprite.position.set(p.x, p.y, p.z);
      sprite.scale.setScalar(0.42);
      sprite.renderOrder = 1;
      markers.push(sprite);
      world.add(sprite);
    }

    const resize = () => {
      const width = Math.max(1, host.clientWidth);
      const height = Math.max(1, host.clientHeight);
      renderer.setSize(width, height, false);
      camera.aspect = width / height;
      render();
    };
    const observer = new ResizeObserver(resize);
    observer.observe(host);
    resize();

    const report = () => callbacks.current.onCamera?.({ yaw: view.yaw, pitch: view.pitch, fov: view.fov });
    report();
    let drag: { x: number; y: number } | null = null;
    const onDown = (event: PointerEvent) => {
      drag = { x: event.clientX, y: event.clientY };
      renderer.domElement.setPointerCapture(event.pointerId);
      host.classList.add('dragging');
    };
    const onMove = (event: PointerEvent) => {
      if (!drag) return;
      const degreesPerPixel = view.fov / Math.max(1, host.clientHeight);
      view.yaw = wrapYaw(view.yaw - (event.clientX - drag.x) * degreesPerPixel);
      view.pitch = Math.max(-85, Math.min(85, view.pitch + (event.clientY - drag.y) * degreesPerPixel));
      drag = { x: event.clientX, y: event.clientY };
      render();
      report();
    };
    const onUp = () => {
      drag = null;
      host.classList.remove('dragging');
    };
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      view.fov = Math.max(MIN_FOV, Math.min(MAX_FOV, view.fov + event.deltaY * 0.05));
      render();
      report();
    };
    const canvas = renderer.domElement;
    canvas.addEventListener('pointerdown', onDown);
    canvas.addEventListener('pointermove', onMove);
    canvas.addEventListener('pointerup', onUp);
    canvas.addEventListener('pointercancel', onUp);
    canvas.addEventListener('wheel', onWheel, { passive: false });

    return () => {
      if (frame) cancelAnimationFrame(frame);
      observer.disconnect();
      canvas.removeEventListener('pointerdown', onDown);
      canvas.removeEventListener('pointermove', onMove);
      canvas.removeEventListener('pointerup', onUp);
      canvas.removeEventListener('pointercancel', onUp);
      canvas.removeEventListener('wheel', onWheel);
      dispose();
      for (const marker of markers) {
        marker.material.map?.dispose();
        marker.material.dispose();
      }
      material.dispose();
      geometry.dispose();
      renderer.dispose();
      canvas.remove();
      delete host.dataset.ready;
      setFailed(false);
      setShapeWarning(null);
    };
  }, [scene.id, scene.hotspots, scene.name, scene.category, scene.initialView?.yaw, scene.initialView?.pitch, scene.initialView?.fov, asset?.id, asset?.objectUrl, asset?.dataUrl]);

  return (
    <div ref={hostRef} className="panorama-canvas" data-testid="panorama-view">
      {failed && (
        <div className="panorama-card" role="alert" data-testid="panorama-error">
          <ImageOff size={22} />
          <strong>Panorama could not be displayed</strong>
          <span>Reassign the original image from Assets and try again.</span>
        </div>
      )}
      {!failed && shapeWarning && (
        <div className="panorama-note" role="status" data-testid="panorama-shape-warning">
          <AlertTriangle size={14} /> {shapeWarning}
        </div>
      )}
    </div>
  );
}
