// The VR dock: a glass bar of tiles (Tour, Map, Restart, Exit VR) floating low in front of the
// visitor, world-anchored, gliding back after a real turn, shown on entering and then when looked at
// or pointed at; past its end the assistant button while the assistant plug-in is loaded. Hidden
// tiles only fade out, so pointing where the dock is still finds them and reveals it. It joins VR
// pointing as a layer; the Map tile opens the site map.

import { usableGuidedStops } from '../../shared/guidedStops.ts';
import { angleBetween, directionOf, headAngles } from '../../shared/headAngles.ts';
import type { PlayerCore } from '../../core/index.ts';
import type { ThreeNamespace } from '../../core/three.ts';
import { drawAssistantDisc, drawDockBar, drawDockTile } from './dockArt.ts';
import { DOCK_START, dockPlacement, dockSize, dockTiles, stepDock, tileX, VR_DOCK, type DockAction, type DockState } from './dockSteps.ts';
import { createSiteMap } from './siteMap.ts';
import { POINTED_SCALE } from './vrMath.ts';

type Mesh = ThreeNamespace.Mesh<ThreeNamespace.PlaneGeometry | ThreeNamespace.CircleGeometry, ThreeNamespace.MeshBasicMaterial>;

interface AssistantPlugin {
  state?: unknown;
  isActive?: unknown;
  start?: () => void;
  stop?: () => void;
}

const ASSISTANT_COLOURS = { idle: '#0ea5e9', active: '#22c55e', error: '#ef4444' } as const;
type AssistantState = keyof typeof ASSISTANT_COLOURS;

/** Reads the assistant plug-in inside a guard: a plug-in that throws counts as absent for the frame. */
function guarded<T>(read: () => T, fallback: T): T {
  try {
    return read();
  } catch (error) {
    console.error(error);
    return fallback;
  }
}

export function installVrDock(core: PlayerCore): void {
  const { three, modes, services, config, frame } = core;
  const startGuidedTour = services.need('startGuidedTour');
  const stopGuidedTour = services.need('stopGuidedTour');
  const toggleVrMode = services.need('toggleVrMode');
  const openScene = services.need('openScene');
  const hideVrPanel = services.need('hideVrPanel');
  const accent = config.project.theme?.accentColor || '#f59e0b';
  const placement = dockPlacement(config.project.vrHud);
  const siteMap = createSiteMap(core, accent);
  let bar: ThreeNamespace.Group | null = null;
  let tiles: Array<{ mesh: Mesh; action: DockAction; looks: ThreeNamespace.Texture[] }> = [];
  let assistant: { mesh: Mesh; looks: Record<AssistantState, ThreeNamespace.Texture>; shown: AssistantState | null } | null = null;
  let state: DockState = DOCK_START;
  let lastFrameAt = 0;
  const pointedTiles = new Set<ThreeNamespace.Object3D>();
  const plugin = () => (window as unknown as { AiBot?: AssistantPlugin }).AiBot;
  const headCamera = (): ThreeNamespace.Camera | null => (core.isPresenting() ? three.renderer!.xr.getCamera() : three.camera);
  const hasTour = () => usableGuidedStops(config.project).length > 0 && !modes.is('training');

  function texture(canvas: HTMLCanvasElement): ThreeNamespace.Texture {
    const THREE = three.THREE!;
    const made = new THREE.CanvasTexture(canvas);
    made.colorSpace = THREE.SRGBColorSpace;
    made.minFilter = THREE.LinearMipmapLinearFilter;
    return made;
  }

  function plane(geometry: ThreeNamespace.PlaneGeometry | ThreeNamespace.CircleGeometry, map: ThreeNamespace.Texture, order: number): Mesh {
    const THREE = three.THREE!;
    const mesh = new THREE.Mesh(geometry, new THREE.MeshBasicMaterial({ map, transparent: true, depthTest: false, depthWrite: false, side: THREE.DoubleSide }));
    mesh.renderOrder = order;
    return mesh;
  }

  /** Builds the bar for the tiles the tour has now (the Tour tile comes and goes with training). */
  function build(): void {
    const THREE = three.THREE!;
    if (bar) {
      bar.traverse((node) => {
        const mesh = node as Mesh;
        mesh.geometry?.dispose();
        mesh.material?.dispose();
      });
      for (const tile of tiles) tile.looks.forEach((look) => look.dispose());
      bar.removeFromParent();
    }
    const options = dockTiles(hasTour());
    const size = dockSize(options.length);
    bar = new THREE.Group();
    bar.userData.tileCount = options.length;
    const background = plane(new THREE.PlaneGeometry(size.width, size.height), texture(drawDockBar(size.width / size.height)), 996);
    bar.add(background);
    tiles = options.map((option, index) => {
      const looks = [false, true].map((pointed) => texture(drawDockTile(option.action, option.label, pointed, option.danger, accent)));
      if (option.action === 'tour') looks.push(...[false, true].map((pointed) => texture(drawDockTile('stop', 'Stop', pointed, false, accent))));
      const mesh = plane(new THREE.PlaneGeometry(VR_DOCK.tile, VR_DOCK.tile), looks[0]!, 997);
      mesh.position.set(tileX(index, options.length), 0, 0.002);
      mesh.userData.dockAction = option.action;
      bar!.add(mesh);
      return { mesh, action: option.action, looks };
    });
    if (!assistant) {
      const looks = Object.fromEntries(Object.entries(ASSISTANT_COLOURS).map(([name, colour]) => [name, texture(drawAssistantDisc(colour))])) as Record<AssistantState, ThreeNamespace.Texture>;
      assistant = { mesh: plane(new THREE.CircleGeometry(0.085, 28), looks.idle, 997), looks, shown: null };
      assistant.mesh.scale.setScalar(VR_DOCK.tile / 0.17);
    }
    assistant.mesh.position.set(size.width / 2 + VR_DOCK.gap + VR_DOCK.tile / 2, 0, 0.002);
    bar.add(assistant.mesh);
    bar.visible = false;
    three.scene!.add(bar);
  }

  function perform(action: DockAction): void {
    if (action === 'tour') {
      if (modes.is('guidedTour')) stopGuidedTour();
      else startGuidedTour(0);
    } else if (action === 'map') {
      hideVrPanel();
      siteMap.show();
    } else if (action === 'restart') {
      hideVrPanel();
      siteMap.hide();
      const project = config.project;
      const start = project.settings?.startSceneId || core.active.id || project.scenes?.[0]?.id;
      if (start) void openScene(start);
    } else {
      void toggleVrMode();
    }
  }

  function assistantState(bot: AssistantPlugin): AssistantState {
    return guarded(() => (bot.state === 'error' ? 'error' : bot.isActive === true ? 'active' : 'idle'), 'error');
  }

  function update(): void {
    const camera = headCamera();
    if (!modes.is('vr') || !camera || !three.THREE) {
      if (bar) bar.visible = false;
      state = DOCK_START;
      lastFrameAt = 0;
      return;
    }
    if (!bar || bar.userData.tileCount !== dockTiles(hasTour()).length) build();
    const now = performance.now();
    const dt = lastFrameAt ? Math.min(0.1, (now - lastFrameAt) / 1000) : 0;
    lastFrameAt = now;
    const THREE = three.THREE;
    const head = camera.getWorldPosition(new THREE.Vector3());
    const forward = camera.getWorldDirection(new THREE.Vector3());
    const angles = headAngles(forward);
    const looking = state.yaw !== null && angleBetween(forward, directionOf(state.yaw, placement.pitch)) < VR_DOCK.revealRadians;
    state = stepDock(state, { now, dt, headYaw: angles.yaw, yawOffset: placement.yawOffset, attended: looking || pointedTiles.size > 0 });
    const direction = directionOf(state.yaw!, placement.pitch);
    bar!.position.set(head.x + direction.x * VR_DOCK.distance, head.y + direction.y * VR_DOCK.distance, head.z + direction.z * VR_DOCK.distance);
    bar!.lookAt(head);
    // Open panels and maps have their own close buttons.
    bar!.visible = !modes.is('vrPanel') && !modes.is('vrMap');
    const shown = state.opacity > 0.02;
    const playing = modes.is('guidedTour');
    for (const tile of tiles) {
      const pointed = pointedTiles.has(tile.mesh);
      tile.mesh.scale.setScalar(pointed ? POINTED_SCALE : 1);
      const look = tile.looks[(tile.action === 'tour' && playing ? 2 : 0) + (pointed ? 1 : 0)]!;
      if (tile.mesh.material.map !== look) {
        tile.mesh.material.map = look;
        tile.mesh.material.needsUpdate = true;
      }
    }
    bar!.traverse((node) => {
      const material = (node as Mesh).material;
      if (material) material.opacity = shown ? state.opacity : 0;
    });
    updateAssistant(now);
  }

  function updateAssistant(now: number): void {
    if (!assistant) return;
    const bot = plugin();
    assistant.mesh.visible = Boolean(bot);
    if (!bot) return;
    const current = assistantState(bot);
    if (current !== assistant.shown) {
      assistant.shown = current;
      assistant.mesh.material.map = assistant.looks[current];
      assistant.mesh.material.needsUpdate = true;
    }
    const pulse = current === 'active' ? 1 + 0.09 * Math.sin(now / 260) : 1;
    assistant.mesh.scale.setScalar((VR_DOCK.tile / 0.17) * pulse);
  }

  function toggleAssistant(): void {
    const bot = plugin();
    if (!bot) return;
    guarded(() => (bot.isActive === true ? bot.stop?.() : bot.start?.()), undefined);
  }

  services.need('addVrLayer')({
    targets: () => (bar?.visible ? [...tiles.map((tile) => tile.mesh), ...(assistant?.mesh.visible ? [assistant.mesh] : [])] : []),
    select(hit) {
      // A faded dock is found by pointing, which reveals it; until it shows, a select passes through.
      if (state.opacity <= 0.5) return false;
      if (hit.target === assistant?.mesh) toggleAssistant();
      else if (hit.target.userData.dockAction) perform(hit.target.userData.dockAction as DockAction);
      return true;
    },
    miss: () => undefined,
    selectEnd: () => undefined,
    pointed(hits) {
      pointedTiles.clear();
      for (const hit of hits) pointedTiles.add(hit.target);
    },
    blocksHover: () => false,
    reset() {
      state = DOCK_START;
      lastFrameAt = 0;
      if (bar) bar.visible = false;
    },
  });
  services.need('addVrLayer')(siteMap.layer);
  frame.add('vr', update);
  frame.add('vr', siteMap.update);
}
