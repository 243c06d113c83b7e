// The VR site map: an in-world scene picker 1.3 m ahead at eye level with floor-plan pages (pins and a
// turning view cone) and area pages (scene cards), tabs and paging. Owns the `vrMap` mode; closes on a
// scene choice, its close button, a miss, a scene change, the guided tour starting and VR ending.

import { documentScenes } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { loadImage } from '../../core/dom.ts';
import { getSceneThumbnailSource } from '../../core/lookups.ts';
import type { VrLayer } from '../../core/services.ts';
import type { ThreeNamespace } from '../../core/three.ts';
import { flatForward, headAngles } from '../../shared/headAngles.ts';
import { drawRadarWedge, drawSiteMap, type MapRegion } from './siteMapArt.ts';
import { firstPageOfGroup, siteMapPageOfScene, siteMapPages, type SiteMapPage } from './siteMapPages.ts';

type Mesh = ThreeNamespace.Mesh<ThreeNamespace.PlaneGeometry, ThreeNamespace.MeshBasicMaterial>;

const MAP_DISTANCE = 1.3;
/** Nominal canvas pixels per metre: text keeps its size whatever the map's width. */
const MAP_PX_PER_METRE = 620;

export interface SiteMap {
  show(): void;
  hide(): void;
  layer: VrLayer;
  update(): void;
}

export function createSiteMap(core: PlayerCore, accent: string): SiteMap {
  const { three, modes, services, events, config } = core;
  const openScene = services.need('openScene');
  const pages = siteMapPages(config.project);
  const sceneCount = documentScenes(config.project).length;
  let group: ThreeNamespace.Group | null = null;
  let card: Mesh | null = null;
  let radar: { mesh: Mesh; heading: number } | null = null;
  let pageIndex = 0;
  let token = 0;

  const headCamera = (): ThreeNamespace.Camera | null => (core.isPresenting() ? three.renderer!.xr.getCamera() : three.camera);

  function disposeMeshes(): void {
    for (const mesh of [card, radar?.mesh ?? null]) {
      if (!mesh) continue;
      mesh.removeFromParent();
      mesh.geometry.dispose();
      mesh.material.map?.dispose();
      mesh.material.dispose();
    }
    card = null;
    radar = null;
  }

  function planeOf(canvas: HTMLCanvasElement, width: number, height: number, order: number): Mesh {
    const THREE = three.THREE!;
    const map = new THREE.CanvasTexture(canvas);
    map.colorSpace = THREE.SRGBColorSpace;
    map.minFilter = THREE.LinearMipmapLinearFilter;
    const mesh = new THREE.Mesh(
      new THREE.PlaneGeometry(width, height),
      new THREE.MeshBasicMaterial({ map, transparent: true, depthTest: false, depthWrite: false, side: THREE.DoubleSide }),
    ) as Mesh;
    mesh.renderOrder = order;
    return mesh;
  }

  async function pictures(page: SiteMapPage) {
    if (page.kind === 'floor') return { plan: await loadImage(page.floor.source), thumbnail: () => null };
    const thumbnails = new Map<string, HTMLImageElement | null>();
    if (page.kind === 'area') {
      await Promise.all(page.scenes.map(async (scene) => thumbnails.set(scene.id, await loadImage(getSceneThumbnailSource(scene)))));
    }
    return { plan: null, thumbnail: (scene: { id: string }) => thumbnails.get(scene.id) ?? null };
  }

  /** Builds a page under a new token and shows it, unless the visitor moved on meanwhile. */
  async function buildPage(index: number): Promise<void> {
    const myToken = (token += 1);
    const clamped = Math.min(pages.pages.length - 1, Math.max(0, index));
    const page = pages.pages[clamped]!;
    const drawn = drawSiteMap(page, pages.groups, pages.columns, sceneCount, core.active.id, accent, await pictures(page));
    if (myToken !== token || !group?.visible) return;
    disposeMeshes();
    pageIndex = clamped;
    const width = drawn.canvas.width / 2 / MAP_PX_PER_METRE;
    const height = (width * drawn.canvas.height) / drawn.canvas.width;
    card = planeOf(drawn.canvas, width, height, 998);
    card.userData.regions = drawn.regions;
    group.add(card);
    if (drawn.radar) {
      const mesh = planeOf(drawRadarWedge(accent), 0.16, 0.16, 998.5);
      mesh.position.set((drawn.radar.x - 0.5) * width, (0.5 - drawn.radar.y) * height, 0.002);
      group.add(mesh);
      radar = { mesh, heading: drawn.radar.heading };
    }
  }

  function show(): void {
    const camera = headCamera();
    if (!three.THREE || !three.scene || !camera) return;
    const THREE = three.THREE;
    if (!group) {
      group = new THREE.Group();
      three.scene.add(group);
    }
    group.visible = true;
    const head = camera.getWorldPosition(new THREE.Vector3());
    const flat = flatForward(camera.getWorldDirection(new THREE.Vector3()));
    group.position.set(head.x + flat.x * MAP_DISTANCE, head.y, head.z + flat.z * MAP_DISTANCE);
    group.lookAt(head);
    modes.set('vrMap', true);
    void buildPage(siteMapPageOfScene(pages, core.active.id));
  }

  function hide(): void {
    token += 1;
    disposeMeshes();
    if (group) group.visible = false;
    modes.set('vrMap', false);
  }

  function perform(action: string): void {
    if (action === 'close') hide();
    else if (action === 'prevPage' || action === 'nextPage') {
      const next = pageIndex + (action === 'prevPage' ? -1 : 1);
      if (next >= 0 && next < pages.pages.length) void buildPage(next);
    } else if (action.startsWith('area:')) void buildPage(firstPageOfGroup(pages, Number(action.slice(5))));
    else if (action.startsWith('scene:')) {
      hide();
      void openScene(action.slice(6));
    }
  }

  function regionAt(regions: readonly MapRegion[], u: number, v: number): string | null {
    const y = 1 - v;
    return regions.find((r) => u >= r.x0 && u <= r.x1 && y >= r.y0 && y <= r.y1)?.action ?? null;
  }

  events.on('sceneWillOpen', () => {
    if (modes.is('vrMap')) hide();
  });
  modes.watch('guidedTour', (active) => {
    if (active && modes.is('vrMap')) hide();
  });

  return {
    show,
    hide,
    layer: {
      targets: () => (group?.visible && card ? [card] : []),
      select(hit) {
        const action = hit.uv ? regionAt((card?.userData.regions as MapRegion[]) ?? [], hit.uv.x, hit.uv.y) : null;
        if (action) perform(action);
        return true;
      },
      miss() {
        if (modes.is('vrMap')) hide();
      },
      selectEnd: () => undefined,
      pointed: () => undefined,
      blocksHover: () => modes.is('vrMap'),
      reset() {
        if (modes.is('vrMap') || group?.visible) hide();
      },
    },
    update() {
      const camera = headCamera();
      if (!radar || !camera || !three.THREE) return;
      const yaw = headAngles(camera.getWorldDirection(new three.THREE.Vector3())).yaw;
      radar.mesh.rotation.z = (-(radar.heading + yaw) * Math.PI) / 180;
    },
  };
}
