// A simple look-around view of the active scene: the panorama on the inside of a sphere, turned by
// dragging and zoomed with the wheel. Directions follow the tour's one convention (document/direction).

import { useEffect, useRef } from 'react';
import * as THREE from 'three';
import type { TourAsset, TourScene, ViewState } from '../model.ts';
import { hotspotColor, isVideoPanoramaAsset, sphericalPosition, wrapYaw } from '../model.ts';
import { generatePlaceholderPanorama } from '../import/placeholder.ts';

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

function textureFor(
  scene: TourScene,
  asset: TourAsset | undefined,
  onLoad: (source: 'media' | 'placeholder') => void,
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
    video.addEventListener('loadeddata', () => onLoad('media'), { once: true });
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
    const texture = new THREE.TextureLoader().load(url, () => onLoad('media'), undefined, () => {
      texture.image = generatePlaceholderPanorama(scene);
      texture.needsUpdate = true;
      onLoad('placeholder');
    });
    texture.colorSpace = THREE.SRGBColorSpace;
    return { texture, dispose: () => texture.dispose() };
  }
  const texture = new THREE.CanvasTexture(generatePlaceholderPanorama(scene));
  texture.colorSpace = THREE.SRGBColorSpace;
  queueMicrotask(() => onLoad('placeholder'));
  return { texture, dispose: () => texture.dispose() };
}

export default function PanoramaView({ scene, asset, onCamera, onReady }: PanoramaViewProps) {
  const hostRef = useRef<HTMLDivElement | null>(null);
  const callbacks = useRef({ onCamera, onReady });
  callbacks.current = { onCamera, onReady };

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
    const { texture, dispose } = textureFor(scene, asset, (source) => {
      render();
      host.dataset.source = source;
      host.dataset.ready = 'true';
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
    };
  }, [scene.id, scene.hotspots, scene.name, scene.category, scene.initialView?.yaw, scene.initialView?.pitch, scene.initialView?.fov, asset?.id, asset?.objectUrl, asset?.dataUrl]);

  return <div ref={hostRef} className="panorama-canvas" data-testid="panorama-view" />;
}
