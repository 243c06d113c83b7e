// Panorama loading and display: the light and preview variants, the six-entry texture cache, warming
// of linked scenes, cross-fades between pictures and 360° video scenes. Every asynchronous step carries
// a load token so that a slow load never paints over a newer scene.

import type { TourAsset, TourScene } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { variantsByAssetId } from '../../core/embedded.ts';
import { activeAssetFor, assetById, isVideoPanoramaAsset, sceneById, sourceForAsset } from '../../core/lookups.ts';
import { errorMessage } from '../../core/status.ts';
import { NEEDS_WEB_SERVER, openedFromDisk, pixelsReadable } from '../../core/fromDisk.ts';
import type { ThreeNamespace } from '../../core/three.ts';
import { linkedSceneIds, modelAssetIds } from '../../hotspots/index.ts';
import { PanoramaTextureCache } from './textureCache.ts';
import { createVideoScene } from './videoScene.ts';
import { crossfadeOpacity } from './views.ts';

type Texture = ThreeNamespace.Texture;
type Mesh = ThreeNamespace.Mesh<ThreeNamespace.SphereGeometry, ThreeNamespace.MeshBasicMaterial>;

export const SPHERE_RADIUS = 8;

function loadPanoramaImage(url: string): Promise<HTMLImageElement> {
  const fromDisk = openedFromDisk();
  return new Promise((resolve, reject) => {
    const image = new Image();
    // From the disk there is no server to grant a cross-origin load; the picture loads plainly and
    // is then checked for being usable.
    if (!fromDisk) image.crossOrigin = 'anonymous';
    image.onload = () => (fromDisk && !pixelsReadable(image) ? reject(new Error(NEEDS_WEB_SERVER)) : resolve(image));
    image.onerror = () => reject(new Error('Could not load panorama image.'));
    image.src = url;
  });
}

export interface Panorama {
  /** Loads and shows a scene's picture, cross-fading from the one on screen over `crossfadeMs` when
   *  given; resolves when it (or its preview) is on screen. */
  load(scene: TourScene, crossfadeMs?: number): Promise<void>;
  /** Starts downloading the first scene's picture while three.js is still being imported. */
  prefetch(scene: TourScene | undefined): void;
  /** Warms the pictures of linked scenes and the browser cache for the scene's models. */
  warmAround(scene: TourScene): void;
  isCached(asset: TourAsset | undefined): boolean;
  texture(): Texture | null;
}

export function createPanorama(core: PlayerCore): Panorama {
  const { three, tokens, config, modes } = core;
  const cache = new PanoramaTextureCache<Texture>((texture) => texture.dispose());
  const video = createVideoScene(core, (texture) => show(texture));
  /** Picture requests started before three.js is ready, by address (taken once by the real load). */
  const earlyImages = new Map<string, Promise<HTMLImageElement>>();
  /** Previews shown as placeholders (for the first-frame marks). */
  const previewTextures = new WeakSet<Texture>();
  const frameMarks = { preview: false, full: false };
  const requestedModelUrls = new Set<string>();
  let activeAssetId = '';
  /** The cross-fade the newest load asked for; every load sets its own, so none outlives its load. */
  let crossfadeMsOfLoad = 0;
  let sphere: Mesh | null = null;
  let sphereGeometry: ThreeNamespace.SphereGeometry | null = null;
  let crossfade: { old: Mesh; mesh: Mesh; startedAt: number; durationMs: number } | null = null;

  const prefersLight = () => (three.renderer?.capabilities?.maxTextureSize ?? 4096) < 8192 || config.coarsePointer;

  /** The file to load for a panorama: its light variant on phones and small GPUs, else itself. */
  function sourceFor(asset: TourAsset): string {
    const lightId = variantsByAssetId()[asset.id]?.light;
    const light = lightId ? assetById(lightId) : undefined;
    if (light && prefersLight()) return sourceForAsset(light) ?? '';
    return sourceForAsset(asset) ?? '';
  }

  function loadTexture(url: string): Promise<Texture> {
    const THREE = three.THREE;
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
    const THREE = three.THREE!;
    texture.colorSpace = THREE.SRGBColorSpace;
    texture.generateMipmaps = false;
    texture.minFilter = THREE.LinearFilter;
    texture.magFilter = THREE.LinearFilter;
    texture.needsUpdate = true;
    return texture;
  }

  /** Loads (or joins the load of) a panorama texture, keyed by the full panorama asset's id. */
  const ensureCached = (id: string, url: string): Promise<Texture> =>
    cache.ensure(id, () => loadTexture(url).then(prepareFullTexture), [activeAssetId]);

  function newSphereMesh(texture: Texture, fading: boolean): Mesh {
    const THREE = three.THREE!;
    sphereGeometry ??= new THREE.SphereGeometry(SPHERE_RADIUS, 96, 48);
    const material = new THREE.MeshBasicMaterial({ map: texture, side: THREE.BackSide });
    if (fading) {
      material.transparent = true;
      material.opacity = 0;
      material.depthWrite = false;
    }
    const mesh = new THREE.Mesh(sphereGeometry, material);
    mesh.scale.set(-1, 1, 1);
    // Named so that a view filling the whole surroundings (an in-world panel's full screen) can hide it.
    mesh.name = 'panorama';
    return mesh;
  }

  function finishCrossfade(): void {
    if (!crossfade) return;
    const { old, mesh } = crossfade;
    mesh.material.transparent = false;
    mesh.material.opacity = 1;
    mesh.material.depthWrite = true;
    mesh.renderOrder = 0;
    three.scene?.remove(old);
    old.material.dispose();
    crossfade = null;
  }

  /** Puts a picture on screen: joins a running cross-fade, starts a requested one, or cuts. */
  function show(texture: Texture): void {
    const scene = three.scene;
    if (!scene || !three.THREE) return;
    if (crossfade && sphere === crossfade.mesh) {
      sphere.material.map = texture;
      sphere.material.needsUpdate = true;
      return;
    }
    const crossfadeMs = crossfadeMsOfLoad;
    crossfadeMsOfLoad = 0;
    if (crossfadeMs > 0 && sphere) {
      const old = sphere;
      old.renderOrder = -2;
      const mesh = newSphereMesh(texture, true);
      mesh.renderOrder = -1;
      scene.add(mesh);
      sphere = mesh;
      crossfade = { old, mesh, startedAt: performance.now(), durationMs: crossfadeMs };
      return;
    }
    if (sphere) {
      scene.remove(sphere);
      sphere.material.dispose();
    }
    sphere = newSphereMesh(texture, false);
    scene.add(sphere);
  }

  // Per frame: the new picture's opacity at this moment of the cross-fade.
  core.frame.add('fade', () => {
    const fade = crossfade;
    if (!fade) return;
    const opacity = crossfadeOpacity(fade.startedAt, performance.now(), fade.durationMs);
    fade.mesh.material.opacity = opacity;
    if (opacity >= 1) finishCrossfade();
  });

  // Records when the first preview and the first full picture were drawn (performance marks).
  core.frame.add('drawn', () => {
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
  });

  async function load(scene: TourScene, crossfadeMs = 0): Promise<void> {
    crossfadeMsOfLoad = sphere && !config.prefersReducedMotion ? crossfadeMs : 0;
    const asset = activeAssetFor(scene);
    if (!asset) throw new Error('Panorama asset path is missing.');
    if (isVideoPanoramaAsset(asset)) {
      const token = tokens.next('panorama');
      activeAssetId = asset.id;
      await video.load(asset, () => tokens.isCurrent('panorama', token));
      return;
    }
    const url = sourceFor(asset);
    if (!url) throw new Error('Panorama asset path is missing.');
    const token = tokens.next('panorama');
    const current = () => tokens.isCurrent('panorama', token);
    activeAssetId = asset.id;
    video.stop();

    const previewId = variantsByAssetId()[asset.id]?.preview;
    const previewAsset = previewId ? assetById(previewId) : undefined;
    const previewUrl = previewAsset ? sourceForAsset(previewAsset) : '';
    const usePreview = !modes.is('vr') && !cache.readyTexture(asset.id) && Boolean(previewUrl);
    const previewPromise = usePreview ? loadTexture(previewUrl!) : null;
    const fullPromise = ensureCached(asset.id, url);

    if (previewPromise) {
      let preview: Texture | null = null;
      try {
        preview = await previewPromise;
      } catch {
        preview = null; // Continue as without a preview.
      }
      if (preview) {
        preview.colorSpace = three.THREE!.SRGBColorSpace;
        if (!current()) {
          preview.dispose();
          return;
        }
        const ready = cache.readyTexture(asset.id);
        if (ready) {
          preview.dispose();
          show(ready);
          return;
        }
        previewTextures.add(preview);
        show(preview);
        const shownPreview = preview;
        fullPromise.then(
          (full) => {
            if (current()) show(full);
            shownPreview.dispose();
          },
          (error: unknown) => {
            if (current()) core.status.showError(errorMessage(error, 'Could not load panorama image.'));
            shownPreview.dispose();
          },
        );
        return;
      }
    }
    const full = await fullPromise;
    if (!current()) return;
    show(full);
  }

  return {
    load,
    prefetch(scene) {
      const asset = activeAssetFor(scene);
      if (!asset || isVideoPanoramaAsset(asset)) return;
      const variants = variantsByAssetId()[asset.id];
      const previewAsset = variants?.preview ? assetById(variants.preview) : undefined;
      const previewUrl = previewAsset ? sourceForAsset(previewAsset) : '';
      // With a preview only the preview starts early, so the tiny file does not compete with the big
      // one; skipped when a lighter variant might be chosen once the renderer knows its limits.
      if (previewUrl) {
        if (!earlyImages.has(previewUrl)) earlyImages.set(previewUrl, loadPanoramaImage(previewUrl));
        return;
      }
      if (variants?.light && assetById(variants.light) && !config.coarsePointer) return;
      const url = sourceFor(asset);
      if (url && !earlyImages.has(url)) earlyImages.set(url, loadPanoramaImage(url));
    },
    warmAround(scene) {
      for (const id of linkedSceneIds(scene.hotspots ?? [])) {
        const asset = activeAssetFor(sceneById(id));
        if (!asset || isVideoPanoramaAsset(asset)) continue;
        const url = sourceFor(asset);
        if (url) ensureCached(asset.id, url).catch(() => undefined);
      }
      for (const assetId of modelAssetIds(scene.hotspots ?? [])) {
        const url = sourceForAsset(assetById(assetId));
        if (!url || requestedModelUrls.has(url)) continue;
        requestedModelUrls.add(url);
        fetch(url).catch(() => undefined);
      }
    },
    isCached: (asset) => Boolean(asset && cache.readyTexture(asset.id)),
    texture: () => sphere?.material.map ?? null,
  };
}
