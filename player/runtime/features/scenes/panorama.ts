// Panorama loading and display: the light and preview variants, the six-entry texture cache, warming
// of linked scenes, cross-fades between pictures, 360° video scenes and their controls. Every
// asynchronous step carries a load token so that a slow load never paints over a newer scene.

import type { TourAsset, TourScene } from '../../../../document/index.ts';
import { byId, setButtonLabel } from '../../core/dom.ts';
import { variantsByAssetId } from '../../core/embedded.ts';
import { activeAssetFor, assetById, isVideoPanoramaAsset, sceneById, sourceForAsset } from '../../core/lookups.ts';
import { core, runtimeFlags, type ThreeNamespace } from '../../core/state.ts';
import { PanoramaTextureCache } from './textureCache.ts';
import { isVrActive } from '../vr/vr.ts';
import { backgroundAudioElement, backgroundMusic, pauseBackgroundMusic, resumeBackgroundMusicIfWanted } from '../extras/extras.ts';
import { uiIcons } from '../../core/uiIcons.ts';

type Texture = ThreeNamespace.Texture;
type Mesh = ThreeNamespace.Mesh<ThreeNamespace.SphereGeometry, ThreeNamespace.MeshBasicMaterial>;

export const SPHERE_RADIUS = 8;
const MAX_FADE_STEP_MS = 100;

export const panoramaTextureCache = new PanoramaTextureCache<Texture>((texture) => texture.dispose());

export const panoramaState = {
  activePanoramaAssetId: '',
  /** Duration requested for the next picture change (0 for a cut); set by scene opening. */
  crossfadeNextMs: 0,
  loadToken: 0,
};

let sphere: Mesh | null = null;
let panoramaSphereGeometry: ThreeNamespace.SphereGeometry | null = null;
let panoramaCrossfade: { old: Mesh; mesh: Mesh; elapsedMs: number; lastAt: number; durationMs: number } | null = null;
let activePanoramaVideo: HTMLVideoElement | null = null;
let activeVideoTexture: ThreeNamespace.VideoTexture | null = null;

/** Previews shown as placeholders (for the first-frame marks and clean-up). */
const previewTextures = new WeakSet<Texture>();
const frameMarks = { preview: false, full: false };

export function currentSphere(): Mesh | null {
  return sphere;
}

export function hasPanoramaOnScreen(): boolean {
  return Boolean(sphere);
}

export function prefersLightPanoramas(): boolean {
  const maxTextureSize = core.renderer?.capabilities?.maxTextureSize ?? 4096;
  return maxTextureSize < 8192 || runtimeFlags.coarsePointer;
}

/** The file to load for a panorama: its light variant on phones and small GPUs, else itself. */
export function panoramaSourceFor(asset: TourAsset): string {
  const lightId = variantsByAssetId()[asset.id]?.light;
  const light = lightId ? assetById(lightId) : undefined;
  if (light && prefersLightPanoramas()) return sourceForAsset(light) ?? '';
  return sourceForAsset(asset) ?? '';
}

/** Picture requests started before three.js is ready, by address (taken once by the real load). */
const earlyImages = new Map<string, Promise<HTMLImageElement>>();

/**
 * Loads a picture for a texture. It is decoded by the upload itself: decoding earlier (`decode()`, an
 * image bitmap) measured no faster here and competes with three.js start-up for the processor.
 */
function loadPanoramaImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('Could not load panorama image.'));
    image.src = url;
  });
}

/**
 * Starts downloading the first scene's picture while three.js is still being imported (decoding waits
 * for the upload, as it would anyway). With a preview only the preview starts early, so the tiny file
 * does not compete with the big one. Skipped when a lighter variant might be chosen once the renderer
 * knows its limits.
 */
export function prefetchScenePanorama(scene: TourScene | undefined): void {
  const asset = activeAssetFor(scene);
  if (!asset || isVideoPanoramaAsset(asset)) return;
  const variants = variantsByAssetId()[asset.id];
  const previewAsset = variants?.preview ? assetById(variants.preview) : undefined;
  const previewUrl = previewAsset ? sourceForAsset(previewAsset) : '';
  if (previewUrl) {
    if (!earlyImages.has(previewUrl)) earlyImages.set(previewUrl, loadPanoramaImage(previewUrl));
    return;
  }
  if (variants?.light && assetById(variants.light) && !runtimeFlags.coarsePointer) return;
  const url = panoramaSourceFor(asset);
  if (url && !earlyImages.has(url)) earlyImages.set(url, loadPanoramaImage(url));
}

function loadTexture(url: string): Promise<Texture> {
  const THREE = core.THREE;
  if (!THREE) return Promise.reject(new Error('Could not load panorama image.'));
  const early = earlyImages.get(url);
  earlyImages.delete(url);
  const image = early ? early.catch(() => loadPanoramaImage(url)) : loadPanoramaImage(url);
  return image.then((loaded) => {
    performance.mark(`orivex:picture-loaded ${url}`);
    const texture = new THREE.Texture(loaded);
    texture.needsUpdate = true;
    return texture;
  });
}

function prepareFullTexture(texture: Texture): Texture {
  const THREE = core.THREE!;
  texture.colorSpace = THREE.SRGBColorSpace;
  texture.generateMipmaps = false;
  texture.minFilter = THREE.LinearFilter;
  texture.magFilter = THREE.LinearFilter;
  texture.needsUpdate = true;
  return texture;
}

export function touchPanoramaCacheEntry(id: string): void {
  panoramaTextureCache.touch(id);
}

export function evictOneCachedPanoramaTexture(protectedIds: Iterable<string>): boolean {
  return panoramaTextureCache.evictOne(new Set(protectedIds));
}

/** Loads (or joins the load of) a panorama texture, keyed by the full panorama asset's id. */
export function ensurePanoramaTextureCached(id: string, url: string): Promise<Texture> {
  return panoramaTextureCache.ensure(id, () => loadTexture(url).then(prepareFullTexture), [
    panoramaState.activePanoramaAssetId,
  ]);
}

function newSphereMesh(texture: Texture, fading: boolean): Mesh {
  const THREE = core.THREE!;
  panoramaSphereGeometry ??= new THREE.SphereGeometry(SPHERE_RADIUS, 96, 48);
  const material = new THREE.MeshBasicMaterial({ map: texture, side: THREE.BackSide });
  if (fading) {
    material.transparent = true;
    material.opacity = 0;
    material.depthWrite = false;
  }
  const mesh = new THREE.Mesh(panoramaSphereGeometry, material);
  mesh.scale.set(-1, 1, 1);
  return mesh;
}

function finishCrossfade(): void {
  if (!panoramaCrossfade) return;
  const { old, mesh } = panoramaCrossfade;
  mesh.material.transparent = false;
  mesh.material.opacity = 1;
  mesh.material.depthWrite = true;
  mesh.renderOrder = 0;
  core.scene?.remove(old);
  old.material.dispose();
  panoramaCrossfade = null;
}

/** Puts a picture on screen: joins a running cross-fade, starts a requested one, or cuts. */
export function showPanoramaTexture(texture: Texture): void {
  const scene = core.scene;
  if (!scene || !core.THREE) return;
  if (panoramaCrossfade && sphere === panoramaCrossfade.mesh) {
    sphere.material.map = texture;
    sphere.material.needsUpdate = true;
    return;
  }
  if (panoramaState.crossfadeNextMs > 0 && sphere) {
    const old = sphere;
    old.renderOrder = -2;
    const mesh = newSphereMesh(texture, true);
    mesh.renderOrder = -1;
    scene.add(mesh);
    sphere = mesh;
    panoramaCrossfade = { old, mesh, elapsedMs: 0, lastAt: performance.now(), durationMs: panoramaState.crossfadeNextMs };
    panoramaState.crossfadeNextMs = 0;
    return;
  }
  panoramaState.crossfadeNextMs = 0;
  if (sphere) {
    scene.remove(sphere);
    sphere.material.dispose();
  }
  sphere = newSphereMesh(texture, false);
  scene.add(sphere);
}

/** Per frame: advances the cross-fade with a smoothstep opacity (frame steps capped at 100 ms). */
export function updatePanoramaCrossfade(): void {
  const fade = panoramaCrossfade;
  if (!fade) return;
  const now = performance.now();
  fade.elapsedMs += Math.min(MAX_FADE_STEP_MS, now - fade.lastAt);
  fade.lastAt = now;
  const t = Math.min(1, fade.elapsedMs / Math.max(1, fade.durationMs));
  fade.mesh.material.opacity = t * t * (3 - 2 * t);
  if (t >= 1) finishCrossfade();
}

/** Records when the first preview and the first full picture were drawn (performance marks). */
export function notePanoramaFrameDrawn(): void {
  const map = sphere?.material.map;
  if (!map) return;
  const isPreview = previewTextures.has(map);
  if (isPreview && !frameMarks.preview) {
    frameMarks.preview = true;
    performance.mark('orivex:panorama-preview-frame');
  } else if (!isPreview && !frameMarks.full) {
    frameMarks.full = true;
    performance.mark('orivex:panorama-full-frame');
  }
}

/** Loads and shows a scene's picture; resolves when it (or its preview) is on screen. */
export async function loadPanorama(scene: TourScene): Promise<void> {
  const asset = activeAssetFor(scene);
  if (!asset) throw new Error('Panorama asset path is missing.');
  if (isVideoPanoramaAsset(asset)) {
    const token = ++panoramaState.loadToken;
    panoramaState.activePanoramaAssetId = asset.id;
    await loadVideoPanorama(asset, token);
    return;
  }
  const url = panoramaSourceFor(asset);
  if (!url) throw new Error('Panorama asset path is missing.');
  const token = ++panoramaState.loadToken;
  panoramaState.activePanoramaAssetId = asset.id;
  stopPanoramaVideo();

  const previewId = variantsByAssetId()[asset.id]?.preview;
  const previewAsset = previewId ? assetById(previewId) : undefined;
  const previewUrl = previewAsset ? sourceForAsset(previewAsset) : '';
  const usePreview = !isVrActive() && !panoramaTextureCache.readyTexture(asset.id) && Boolean(previewUrl);
  const previewPromise = usePreview ? loadTexture(previewUrl!) : null;
  const fullPromise = ensurePanoramaTextureCached(asset.id, url);

  if (previewPromise) {
    let preview: Texture | null = null;
    try {
      preview = await previewPromise;
    } catch {
      preview = null; // Continue as without a preview.
    }
    if (preview) {
      preview.colorSpace = core.THREE!.SRGBColorSpace;
      if (token !== panoramaState.loadToken) {
        preview.dispose();
        return;
      }
      const ready = panoramaTextureCache.readyTexture(asset.id);
      if (ready) {
        preview.dispose();
        showPanoramaTexture(ready);
        return;
      }
      previewTextures.add(preview);
      showPanoramaTexture(preview);
      const shownPreview = preview;
      fullPromise.then(
        (full) => {
          if (token === panoramaState.loadToken) showPanoramaTexture(full);
          shownPreview.dispose();
        },
        (error: unknown) => {
          if (token === panoramaState.loadToken) panoramaHooks.showError(errorText(error, 'Could not load panorama image.'));
          shownPreview.dispose();
        },
      );
      return;
    }
  }
  const full = await fullPromise;
  if (token !== panoramaState.loadToken) return;
  showPanoramaTexture(full);
}

function errorText(error: unknown, fallback: string): string {
  return (error instanceof Error && error.message) || fallback;
}

/** Filled in by the viewer core (kept as a hook so this module does not import the page wiring). */
export const panoramaHooks = { showError: (_text: string): void => {} };

// 360° video scenes ---------------------------------------------------------------------------------

function releaseVideo(video: HTMLVideoElement): void {
  video.pause();
  video.removeAttribute('src');
  video.load();
}

export async function loadVideoPanorama(asset: TourAsset, token: number): Promise<void> {
  const THREE = core.THREE;
  if (!THREE) throw new Error('Could not load the panorama video.');
  const video = document.createElement('video');
  video.loop = true;
  video.muted = true;
  video.playsInline = true;
  video.setAttribute('playsinline', '');
  video.crossOrigin = 'anonymous';
  video.preload = 'auto';
  video.src = sourceForAsset(asset) ?? '';
  await new Promise<void>((resolve, reject) => {
    const done = () => {
      video.removeEventListener('loadeddata', onData);
      video.removeEventListener('error', onError);
    };
    const onData = () => {
      done();
      resolve();
    };
    const onError = () => {
      done();
      reject(new Error('Could not load the panorama video.'));
    };
    video.addEventListener('loadeddata', onData);
    video.addEventListener('error', onError);
    if (video.readyState >= 2) onData();
  }).catch((error: unknown) => {
    releaseVideo(video);
    throw error;
  });
  if (token !== panoramaState.loadToken) {
    releaseVideo(video);
    return;
  }
  stopPanoramaVideo();
  const texture = new THREE.VideoTexture(video);
  texture.colorSpace = THREE.SRGBColorSpace;
  activePanoramaVideo = video;
  activeVideoTexture = texture;
  video.addEventListener('play', updateVideoControls);
  video.addEventListener('pause', updateVideoControls);
  showPanoramaTexture(texture);
  video.play().catch(() => undefined);
  updateVideoControls();
}

export function stopPanoramaVideo(): void {
  const video = activePanoramaVideo;
  const texture = activeVideoTexture;
  activePanoramaVideo = null;
  activeVideoTexture = null;
  if (video) {
    releaseVideo(video);
    resumeBackgroundMusicIfWanted();
  }
  texture?.dispose();
  updateVideoControls();
}

export function activeVideo(): HTMLVideoElement | null {
  return activePanoramaVideo;
}

export function updateVideoControls(): void {
  const controls = byId('videoControls');
  const video = activePanoramaVideo;
  if (controls) controls.hidden = !video;
  if (!video) return;
  const playToggle = byId('videoPlayToggle');
  if (playToggle) {
    playToggle.innerHTML = video.paused ? uiIcons.play : uiIcons.pause;
    setButtonLabel(playToggle, video.paused ? 'Play video' : 'Pause video');
  }
  const soundToggle = byId('videoSoundToggle');
  if (soundToggle) {
    soundToggle.innerHTML = video.muted ? uiIcons.soundOff : uiIcons.soundOn;
    setButtonLabel(soundToggle, video.muted ? 'Turn video sound on' : 'Turn video sound off');
  }
}

export function setUpVideoControls(): void {
  byId('videoPlayToggle')?.addEventListener('click', () => {
    const video = activePanoramaVideo;
    if (!video) return;
    if (video.paused) video.play().catch(() => undefined);
    else video.pause();
    updateVideoControls();
  });
  byId('videoSoundToggle')?.addEventListener('click', () => {
    const video = activePanoramaVideo;
    if (!video) return;
    video.muted = !video.muted;
    if (!video.muted) {
      const music = backgroundAudioElement();
      if (music && !music.paused) pauseBackgroundMusic();
    } else if (backgroundMusic.wantsToPlay) {
      resumeBackgroundMusicIfWanted();
    }
    updateVideoControls();
  });
}

// Warming the cache ---------------------------------------------------------------------------------

/** Starts loading the pictures of the scenes one link away, in link order (never videos). */
export function preloadConnectedScenes(scene: TourScene): void {
  const targets: string[] = [];
  for (const hotspot of scene.hotspots ?? []) {
    if (hotspot.type === 'navigation' && hotspot.targetSceneId && !targets.includes(hotspot.targetSceneId)) {
      targets.push(hotspot.targetSceneId);
    }
  }
  for (const id of targets) {
    const target = sceneById(id);
    const asset = activeAssetFor(target);
    if (!target || !asset || isVideoPanoramaAsset(asset)) continue;
    const url = panoramaSourceFor(asset);
    if (url) ensurePanoramaTextureCached(asset.id, url).catch(() => undefined);
  }
}

const requestedModelUrls = new Set<string>();

/** Fills the browser cache with the scene's 3D model files (each address requested once). */
export function preloadHotspotModels(scene: TourScene): void {
  for (const hotspot of scene.hotspots ?? []) {
    const record = hotspot as { type: string; assetId?: string; objectAssetId?: string };
    const assetId = record.type === 'object' ? record.assetId : record.type === 'info' ? record.objectAssetId : undefined;
    const url = sourceForAsset(assetById(assetId));
    if (!url || requestedModelUrls.has(url)) continue;
    requestedModelUrls.add(url);
    fetch(url).catch(() => undefined);
  }
}
