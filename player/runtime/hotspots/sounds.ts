// Scene sounds: the audio hotspots that play by themselves while their scene is open. A directional
// sound is loudest when faced.

import { sphericalPosition, type Hotspot } from '../../../document/index.ts';
import { assetById, sourceForAsset } from '../core/lookups.ts';
import { clamp } from '../core/math.ts';
import { handlerFor } from './handlers.ts';

interface SceneSound {
  hotspotId: string;
  audio: HTMLAudioElement;
  directional: boolean;
  direction: { x: number; y: number; z: number };
}

/** Per frame: a directional sound is loudest when faced (15 % from behind), eased towards its target. */
export function directionalVolumeStep(volume: number, facing: number): number {
  const f = Math.max(0, facing);
  const target = 0.15 + 0.85 * f * f;
  return clamp(volume + (target - volume) * 0.08, 0, 1);
}

export interface SceneSounds {
  start(hotspots: readonly Hotspot[]): void;
  stop(): void;
  /** Pauses the sound of one hotspot (it stays paused until the scene opens again). */
  pause(hotspotId: string): void;
  /** Per frame, with the direction the camera looks in. */
  follow(forward: { x: number; y: number; z: number }): void;
  readonly playing: boolean;
}

export function createSceneSounds(): SceneSounds {
  const sounds: SceneSound[] = [];
  const stop = () => {
    for (const sound of sounds.splice(0)) {
      sound.audio.pause();
      sound.audio.removeAttribute('src');
      sound.audio.load();
    }
  };
  return {
    get playing() {
      return sounds.length > 0;
    },
    stop,
    pause(hotspotId) {
      for (const sound of sounds) if (sound.hotspotId === hotspotId) sound.audio.pause();
    },
    start(hotspots) {
      stop();
      for (const hotspot of hotspots) {
        const wanted = handlerFor(hotspot).sceneSound(hotspot);
        const source = wanted ? sourceForAsset(assetById(wanted.assetId)) : '';
        if (!wanted || !source) continue;
        const audio = new Audio(source);
        audio.loop = wanted.loop;
        audio.volume = wanted.directional ? 0.3 : 1;
        audio.play().catch(() => undefined);
        const yaw = Number(hotspot.position?.yaw);
        const pitch = Number(hotspot.position?.pitch);
        const direction = sphericalPosition(Number.isFinite(yaw) ? yaw : 0, Number.isFinite(pitch) ? pitch : 0, 1);
        sounds.push({ hotspotId: hotspot.id, audio, directional: wanted.directional, direction });
      }
    },
    follow(d) {
      for (const sound of sounds) {
        if (!sound.directional) continue;
        const facing = d.x * sound.direction.x + d.y * sound.direction.y + d.z * sound.direction.z;
        sound.audio.volume = directionalVolumeStep(sound.audio.volume, facing);
      }
    },
  };
}
