import type { TourDocument, TourScene } from '../model.ts';
import type { PanoramaState } from '../import/pictures.ts';
import type { OnboardingFlags } from './onboarding.ts';

export type ChecklistStepId = 'photos' | 'connect' | 'info' | 'preview' | 'export';

export interface ChecklistStep {
  id: ChecklistStepId;
  title: string;
  hint: string;
  done: boolean;
}

/**
 * The getting-started steps of a project and whether each is done. Preview exists only with the host.
 * `panoramaState` tells what a scene shows: only a scene whose photo or video is really there counts.
 */
export function checklistSteps(
  document: TourDocument,
  flags: OnboardingFlags,
  hasHost: boolean,
  panoramaState: (scene: TourScene) => PanoramaState,
): ChecklistStep[] {
  const sceneIds = new Set(document.scenes.map((s) => s.id));
  const photos = document.scenes.some((scene) => {
    const state = panoramaState(scene);
    return state === 'photo' || state === 'video';
  });
  const connect = document.scenes.some((scene) =>
    scene.hotspots.some((h) => h.type === 'navigation' && h.targetSceneId !== scene.id && sceneIds.has(h.targetSceneId)),
  );
  const info = document.scenes.some((scene) => scene.hotspots.some((h) => h.type !== 'navigation'));
  const steps: ChecklistStep[] = [
    { id: 'photos', title: 'Import your 360° photos', hint: 'Each photo becomes a scene.', done: photos },
    {
      id: 'connect',
      title: 'Connect your scenes',
      hint: 'Place a navigation point so visitors can walk from one scene to the next.',
      done: connect,
    },
    { id: 'info', title: 'Add information points', hint: 'Text, photos, video, documents, 3D models or a website link.', done: info },
  ];
  if (hasHost) {
    steps.push({ id: 'preview', title: 'Preview your tour', hint: 'See it in your browser exactly as visitors will.', done: Boolean(flags.previewed) });
  }
  steps.push({ id: 'export', title: 'Export and publish', hint: 'Create the website files to upload to your host.', done: Boolean(flags.exported) });
  return steps;
}
