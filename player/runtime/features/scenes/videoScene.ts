// 360° video scenes: the looping video on the sphere and its play and sound buttons. While the video's
// sound is on, the `videoSound` mode is on (background music steps aside).

import type { TourAsset } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { byId, setButtonLabel } from '../../core/dom.ts';
import { sourceForAsset } from '../../core/lookups.ts';
import type { ThreeNamespace } from '../../core/three.ts';
import { uiIcons } from '../../core/uiIcons.ts';

export interface VideoScene {
  /** Loads a video panorama; shows it unless `stillCurrent` says a newer load overtook it. */
  load(asset: TourAsset, stillCurrent: () => boolean): Promise<void>;
  stop(): void;
}

function releaseVideo(video: HTMLVideoElement): void {
  video.pause();
  video.removeAttribute('src');
  video.load();
}

function whenPlayable(video: HTMLVideoElement): Promise<void> {
  return new Promise<void>((resolve, reject) => {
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
  });
}

export function createVideoScene(core: PlayerCore, show: (texture: ThreeNamespace.Texture) => void): VideoScene {
  let active: HTMLVideoElement | null = null;
  let activeTexture: ThreeNamespace.VideoTexture | null = null;

  function updateControls(): void {
    const controls = byId('videoControls');
    const video = active;
    if (controls) controls.hidden = !video;
    core.modes.set('videoSound', Boolean(video && !video.muted));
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

  function stop(): void {
    const video = active;
    const texture = activeTexture;
    active = null;
    activeTexture = null;
    if (video) releaseVideo(video);
    texture?.dispose();
    updateControls();
  }

  byId('videoPlayToggle')?.addEventListener('click', () => {
    if (!active) return;
    if (active.paused) active.play().catch(() => undefined);
    else active.pause();
    updateControls();
  });
  byId('videoSoundToggle')?.addEventListener('click', () => {
    if (!active) return;
    active.muted = !active.muted;
    updateControls();
  });

  return {
    stop,
    async load(asset, stillCurrent) {
      const THREE = core.three.THREE;
      if (!THREE) throw new Error('Could not load the panorama video.');
      const video = document.createElement('video');
      video.loop = true;
      video.muted = true;
      video.playsInline = true;
      video.setAttribute('playsinline', '');
      video.crossOrigin = 'anonymous';
      video.preload = 'auto';
      video.src = sourceForAsset(asset) ?? '';
      await whenPlayable(video).catch((error: unknown) => {
        releaseVideo(video);
        throw error;
      });
      if (!stillCurrent()) {
        releaseVideo(video);
        return;
      }
      stop();
      const texture = new THREE.VideoTexture(video);
      texture.colorSpace = THREE.SRGBColorSpace;
      active = video;
      activeTexture = texture;
      video.addEventListener('play', updateControls);
      video.addEventListener('pause', updateControls);
      show(texture);
      video.play().catch(() => undefined);
      updateControls();
    },
  };
}
