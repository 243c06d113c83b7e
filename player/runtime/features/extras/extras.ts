// Contact rail, music, snapshots and scene extras — seam. Holds the background-music flag that the
// video scenes consult, and the assistant entry hooks the AI plug-in relies on.

import type { TourScene } from '../../../../document/index.ts';
import { byId } from '../../core/dom.ts';
import { sceneState } from '../../core/state.ts';

/** Whether the visitor has the background music on (it then resumes after a video scene). */
export const backgroundMusic = { wantsToPlay: false };

export function backgroundAudioElement(): HTMLAudioElement | null {
  return byId<HTMLAudioElement>('backgroundAudio');
}

export function resumeBackgroundMusicIfWanted(): void {
  const audio = backgroundAudioElement();
  if (audio && backgroundMusic.wantsToPlay && audio.paused && audio.src) audio.play().catch(() => undefined);
}

export function pauseBackgroundMusic(): void {
  const audio = backgroundAudioElement();
  if (audio && !audio.paused) audio.pause();
}

/** Rebuilds the assistant entry for a scene; shows it only when the plug-in defined `window.AiBot`. */
export function updateAiAssistant(_scene: TourScene | null): void {
  const entry = byId('aiAssistant');
  if (entry) entry.hidden = !(window as unknown as { AiBot?: unknown }).AiBot;
}

export function updateSceneExtras(_scene: TourScene): void {}

/** Previous/next buttons and the explore progress. */
export function updateSceneNavigationExtras(_scene: TourScene): void {}

/** The page hooks offered to the AI assistant plug-in. */
export function installAiAssistantHooks(): void {
  const page = window as unknown as Record<string, unknown>;
  page.updateAiAssistant = updateAiAssistant;
  page.__aiBotHooks = { getActiveScene: () => sceneState.activeScene };
}
