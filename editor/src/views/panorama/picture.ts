// The picture on the inside of the panorama sphere: the scene's photo or video, the generated room of a
// scene without a stored file, or nothing when the author's file cannot be read.

import * as THREE from 'three';
import type { TourAsset, TourScene } from '../../model.ts';
import { isVideoPanoramaAsset } from '../../model.ts';
import { generatePlaceholderPanorama } from '../../import/placeholder.ts';
import { reportPicture } from '../../import/pictures.ts';
import type { PictureSize } from '../../import/pictures.ts';

/** What loading the scene's picture gave: the media, the generated stand-in, or a failure. */
export type LoadOutcome = { source: 'media'; size?: PictureSize } | { source: 'placeholder' } | { source: 'error' };

/** What the picture of a scene is made from: a change of any of it means a new picture. */
export interface PictureKey {
  sceneId: string;
  assetId: string | null;
  objectUrl: string | null;
  dataUrl: string | null;
  sized: boolean;
}

export function pictureKey(scene: TourScene, asset: TourAsset | undefined): PictureKey {
  return { sceneId: scene.id, assetId: asset?.id ?? null, objectUrl: asset?.objectUrl ?? null, dataUrl: asset?.dataUrl ?? null, sized: Boolean(asset?.sizeBytes) };
}

/**
 * Whether two keys name the same picture. Compared field by field: a picture's data address can be
 * megabytes long, and the same string compares at once, where copying it into a text key on every
 * edit (every step of a drag) would not.
 */
export function samePicture(a: PictureKey | null, b: PictureKey): boolean {
  return a !== null && a.sceneId === b.sceneId && a.assetId === b.assetId && a.objectUrl === b.objectUrl && a.dataUrl === b.dataUrl && a.sized === b.sized;
}

/** The texture of one picture; a generated room repaints itself when the scene's name or category changes. */
export class PanoramaPicture {
  readonly texture: THREE.Texture;
  readonly isVideo: boolean;
  private readonly release: () => void;
  private placeholderOf: { name: string; category?: string } | null = null;

  constructor(scene: TourScene, asset: TourAsset | undefined, onLoad: (outcome: LoadOutcome) => void) {
    const url = asset?.objectUrl || asset?.dataUrl;
    this.isVideo = Boolean(url) && isVideoPanoramaAsset(asset);
    if (url && this.isVideo) {
      const video = document.createElement('video');
      video.src = url;
      video.crossOrigin = 'anonymous';
      video.loop = true;
      video.muted = true;
      video.playsInline = true;
      void video.play().catch(() => undefined);
      this.texture = new THREE.VideoTexture(video);
      video.addEventListener('loadeddata', () => onLoad({ source: 'media' }), { once: true });
      video.addEventListener('error', () => onLoad({ source: 'error' }), { once: true });
      this.release = () => {
        video.pause();
        video.removeAttribute('src');
        video.load();
      };
    } else if (url) {
      this.texture = new THREE.TextureLoader().load(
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
            this.paintPlaceholder(scene);
            onLoad({ source: 'placeholder' });
          } else {
            onLoad({ source: 'error' });
          }
        },
      );
      this.release = () => undefined;
    } else if (asset?.sizeBytes) {
      // A stored picture with nothing to load it from: its file is missing.
      this.texture = new THREE.Texture();
      this.release = () => undefined;
      queueMicrotask(() => onLoad({ source: 'error' }));
    } else {
      this.texture = new THREE.Texture();
      this.release = () => undefined;
      this.paintPlaceholder(scene);
      queueMicrotask(() => onLoad({ source: 'placeholder' }));
    }
    this.texture.colorSpace = THREE.SRGBColorSpace;
  }

  /** Follows the scene's name and category; answers true when the generated room was repainted. */
  follow(scene: TourScene): boolean {
    const shown = this.placeholderOf;
    if (!shown || (shown.name === scene.name && shown.category === scene.category)) return false;
    this.paintPlaceholder(scene);
    return true;
  }

  private paintPlaceholder(scene: TourScene): void {
    this.placeholderOf = { name: scene.name, category: scene.category };
    this.texture.image = generatePlaceholderPanorama(scene);
    this.texture.needsUpdate = true;
  }

  dispose(): void {
    this.release();
    this.texture.dispose();
  }
}
