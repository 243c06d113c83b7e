// Hover feedback in VR: the floating name label above a pointed-at hotspot, or for a scene link the
// "Go to" card of its target scene. Label textures are redrawn only when the text changes; preview
// cards are built once per scene and kept for the page's life.

import type { Hotspot } from '../../../../document/index.ts';
import { hotspotTypeLabel } from '../../../../document/index.ts';
import type { PlayerCore } from '../../core/index.ts';
import { getSceneThumbnailSource, sceneById } from '../../core/lookups.ts';
import type { ThreeNamespace } from '../../core/three.ts';
import { VR_DEPTH_SCALE } from '../../hotspots/meshes.ts';
import { drawLabelCard, drawPreviewCard } from './cards.ts';
import { HOVER_HOLD_MS } from './vrMath.ts';
import { loadImage } from '../../core/dom.ts';

type Sprite = ThreeNamespace.Sprite;

export interface HoverFeedback {
  /** Shows the label or preview of the hotspot under the pointer (`blocked` while a panel or map is open). */
  show(hotspot: Hotspot | null, object: ThreeNamespace.Object3D | null, blocked: boolean): void;
  /** The pointer is on no hotspot: hides the feedback once it has been off for longer than the hold. */
  release(now: number): void;
  /** Fades visible sprites in (every frame in VR) and resets hidden ones. */
  fadeIn(reducedMotion: boolean): void;
  hide(): void;
}


export function createHoverFeedback(core: PlayerCore): HoverFeedback {
  const { three, config } = core;
  const previews = new Map<string, ThreeNamespace.CanvasTexture | 'building'>();
  let label: Sprite | null = null;
  let labelText = '';
  let preview: Sprite | null = null;
  let releasedAt = 0;
  let box: ThreeNamespace.Box3 | null = null;
  let anchor: ThreeNamespace.Vector3 | null = null;

  function sprite(center: [number, number]): Sprite {
    const THREE = three.THREE!;
    const made = new THREE.Sprite(new THREE.SpriteMaterial({ transparent: true, depthTest: false, depthWrite: false, opacity: 0 }));
    made.renderOrder = 999;
    made.center.set(center[0], center[1]);
    made.visible = false;
    three.scene?.add(made);
    return made;
  }

  function texture(canvas: HTMLCanvasElement): ThreeNamespace.CanvasTexture {
    const THREE = three.THREE!;
    const made = new THREE.CanvasTexture(canvas);
    made.colorSpace = THREE.SRGBColorSpace;
    return made;
  }

  function setSpriteTexture(target: Sprite, map: ThreeNamespace.Texture, worldHeight: number | null, worldWidth: number | null): void {
    const image = map.image as HTMLCanvasElement;
    const aspect = image.width / Math.max(1, image.height);
    const height = worldHeight ?? worldWidth! / aspect;
    target.scale.set(worldHeight !== null ? height * aspect : worldWidth!, height, 1);
    target.material.map = map;
    target.material.needsUpdate = true;
  }

  function showLabel(text: string, at: ThreeNamespace.Vector3): void {
    label ??= sprite([0.5, 0.5]);
    if (text !== labelText || !label.material.map) {
      label.material.map?.dispose();
      labelText = text;
      setSpriteTexture(label, texture(drawLabelCard(text)), 0.24 * VR_DEPTH_SCALE, null);
    }
    label.position.set(at.x, at.y + 0.12 * VR_DEPTH_SCALE, at.z);
    label.visible = true;
  }

  function buildPreview(sceneId: string): void {
    previews.set(sceneId, 'building');
    const scene = sceneById(sceneId);
    void loadImage(getSceneThumbnailSource(scene)).then((image) => {
      previews.set(sceneId, texture(drawPreviewCard(scene?.name || '', image)));
    });
  }

  function showPreview(sceneId: string, at: ThreeNamespace.Vector3): void {
    if (!previews.has(sceneId)) buildPreview(sceneId);
    const card = previews.get(sceneId);
    preview ??= sprite([0.5, 0]);
    // A card still being built shows nothing; it appears on a later frame while still pointed at.
    if (card === 'building' || !card) {
      preview.visible = false;
      return;
    }
    if (preview.material.map !== card) setSpriteTexture(preview, card, null, VR_DEPTH_SCALE);
    preview.position.copy(at);
    preview.visible = true;
  }

  function hideAll(): void {
    if (label) label.visible = false;
    if (preview) preview.visible = false;
  }

  return {
    show(hotspot, object, blocked) {
      releasedAt = 0;
      if (!hotspot || !object || blocked || !three.THREE) {
        hideAll();
        return;
      }
      box ??= new three.THREE.Box3();
      anchor ??= new three.THREE.Vector3();
      // The middle of the object's box (a highlight's own position is the sphere's centre), raised to its top.
      box.setFromObject(object);
      box.getCenter(anchor);
      anchor.y = box.max.y + 0.08 * VR_DEPTH_SCALE;
      const target = hotspot.type === 'navigation' && hotspot.previewOnHover !== false ? sceneById(hotspot.targetSceneId) : undefined;
      if (target && config.settings.hotspotPreview !== false) {
        if (label) label.visible = false;
        showPreview(target.id, anchor);
        return;
      }
      if (preview) preview.visible = false;
      showLabel((hotspot.label || '').trim() || hotspotTypeLabel(hotspot), anchor);
    },
    release(now) {
      if (!releasedAt) releasedAt = now;
      if (now - releasedAt > HOVER_HOLD_MS) hideAll();
    },
    fadeIn(reducedMotion) {
      for (const target of [label, preview]) {
        if (!target) continue;
        if (!target.visible) target.material.opacity = 0;
        else target.material.opacity = reducedMotion ? 1 : Math.min(1, target.material.opacity + 0.14);
      }
    },
    hide() {
      releasedAt = 0;
      hideAll();
    },
  };
}
