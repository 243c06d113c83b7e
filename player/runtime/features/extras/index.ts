// Background music and the assistant entry. The music steps aside while a video scene plays with its
// sound on and comes back after, when the visitor wants it, and steps down under a guided-tour
// voice-over. The assistant entry shows only when the assistant plug-in defined `window.AiBot`; the
// plug-in reads the active scene through `__aiBotHooks`.

import type { PlayerCore } from '../../core/index.ts';
import { byId } from '../../core/dom.ts';
import { assetById, sourceForAsset } from '../../core/lookups.ts';

export const MUSIC_VOLUME = 0.45;
export const DUCKED_MUSIC_VOLUME = 0.12;

export function installExtras(core: PlayerCore): void {
  /** Whether the visitor has the background music on. */
  const music = { wantsToPlay: false };
  const audio = () => byId<HTMLAudioElement>('backgroundAudio');

  // A guided-tour voice-over steps the music down while it speaks.
  const hasMusic = Boolean(sourceForAsset(assetById(core.config.project.viewer?.backgroundAudioAssetId)));
  core.modes.watch('narrating', (speaking) => {
    const element = audio();
    if (hasMusic && element) element.volume = speaking ? DUCKED_MUSIC_VOLUME : MUSIC_VOLUME;
  });

  core.modes.watch('videoSound', (on) => {
    const element = audio();
    if (!element) return;
    if (on && !element.paused) element.pause();
    if (!on && music.wantsToPlay && element.paused && element.src) element.play().catch(() => undefined);
  });

  const updateAiAssistant = () => {
    const entry = byId('aiAssistant');
    if (entry) entry.hidden = !(window as unknown as { AiBot?: unknown }).AiBot;
  };
  core.events.on('sceneWillOpen', updateAiAssistant);
  const page = window as unknown as Record<string, unknown>;
  page.updateAiAssistant = updateAiAssistant;
  page.__aiBotHooks = { getActiveScene: () => core.active.scene };
}
