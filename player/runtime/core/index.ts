// The player core: what every feature meets through. It imports no feature; features install
// themselves with it (events, modes, frame stages, services) and never import each other.

import type { TourScene } from '../../../document/index.ts';
import { readConfig, type PlayerConfig } from './config.ts';
import { createEventBus, type PlayerEventBus } from './events.ts';
import { createFrameLoop, type FrameLoop } from './frame.ts';
import { createModes, type PlayerModes } from './modes.ts';
import { createServiceRegistry, type ServiceRegistry } from './services.ts';
import { createStatusCovers, errorMessage, type StatusCovers } from './status.ts';
import { createRendering, type Three, type ThreeObjects } from './three.ts';
import { createToast, type ShowToast } from './toast.ts';
import { createLoadTokens, type LoadTokens } from './tokens.ts';
import { createViewState, type ViewState } from './view.ts';

/** The scene the visitor is in (written only by the part that opens scenes). */
export interface ActiveScene {
  id: string;
  scene: TourScene | null;
}

export interface PlayerCore {
  readonly config: PlayerConfig;
  readonly view: ViewState;
  readonly three: Readonly<ThreeObjects>;
  readonly frame: FrameLoop;
  readonly events: PlayerEventBus;
  readonly modes: PlayerModes;
  readonly services: ServiceRegistry;
  readonly tokens: LoadTokens;
  readonly status: StatusCovers;
  readonly showToast: ShowToast;
  readonly active: ActiveScene;
  loadThree(): Promise<Three>;
  /** Whether an immersive VR session is presenting right now. */
  isPresenting(): boolean;
  /** Loads three.js, creates the renderer, starts the frame loop and opens the first scene. */
  start(): Promise<void>;
}

export type FeatureInstaller = (core: PlayerCore) => void;

export function createPlayerCore(): PlayerCore {
  const config = readConfig();
  const events = createEventBus();
  const modes = createModes(events, { loading: true });
  const services = createServiceRegistry();
  const status = createStatusCovers(modes, events);
  const rendering = createRendering();
  const view = createViewState(rendering.showView);
  const frame = createFrameLoop();
  const three = rendering.objects;
  let started = false;

  frame.add('resize', () => {
    if (!rendering.isPresenting()) rendering.resize(view);
  });
  const drawScene = () => three.renderer!.render(three.scene!, three.camera!);

  return {
    config,
    view,
    three,
    frame,
    events,
    modes,
    services,
    tokens: createLoadTokens(),
    status,
    showToast: createToast(),
    active: { id: config.firstSceneId, scene: null },
    loadThree: rendering.loadThree,
    isPresenting: rendering.isPresenting,
    async start() {
      if (started) return;
      started = true;
      try {
        services.checkNeeds();
        await rendering.create();
        rendering.resize(view);
        three.renderer!.setAnimationLoop(() => frame.run(drawScene));
        const openScene = services.get('openScene');
        if (!config.firstSceneId || !openScene) {
          status.showError('This tour has no scenes.');
          return;
        }
        await openScene(config.firstSceneId, { arrivalView: config.arrivalView });
      } catch (error) {
        status.showError(errorMessage(error, 'Could not start the tour viewer.'));
      }
    },
  };
}
