// The UI slice: what the author looks at and what the workspace reports, apart from the document.

import type { UpdateInfo } from '../../host/bridge.ts';
import type { ImportProgress } from '../import/kinds.ts';
import type { Section } from '../constants.ts';
import type { ProjectSummary } from '../platform/commands.ts';
import type { Selection } from '../operations/result.ts';
import type { Placement } from '../operations/placement.ts';
export type { Placement } from '../operations/placement.ts';

export interface Toast {
  id: number;
  text: string;
  danger: boolean;
}

/** The navigation hotspot whose arrival view the author is choosing, in its target scene. */
export interface ArrivalPick {
  sceneId: string;
  hotspotId: string;
  targetSceneId: string;
}

/** A request to turn the panorama view to a direction; a new `id` asks again for the same direction. */
export interface FocusRequest {
  yaw: number;
  pitch: number;
  id: number;
}

export interface UiSlice {
  section: Section;
  activeSceneId: string | null;
  selectedHotspotId: string | null;
  selectedFloorplanId: string | null;
  /** The hotspot waiting for a click on the panorama (null: none). */
  placement: Placement | null;
  /** The arrival view being chosen (null: none). */
  arrivalPick: ArrivalPick | null;
  /** The latest request to turn the view (null: none yet). */
  focusRequest: FocusRequest | null;
  /** True until the start-up has decided which project to show. */
  starting: boolean;
  /** True while a save, open, preview or export runs. */
  busy: boolean;
  progress: ImportProgress | null;
  status: string;
  toasts: Toast[];
  projects: ProjectSummary[];
  update: UpdateInfo | null;
  installingUpdate: boolean;
  /** Name and scene count of the project kept in the browser's storage (browser mode only). */
  browserProject: { name: string; sceneCount: number } | null;
  /** Counts changes of facts kept outside the stores (onboarding flags, the assistant's key). */
  outsideRevision: number;
}

/** The UI at start, showing the given scene. */
export function initialUi(activeSceneId: string | null): UiSlice {
  return {
    starting: true,
    busy: false,
    projects: [],
    section: 'scenes',
    activeSceneId,
    selectedHotspotId: null,
    selectedFloorplanId: null,
    placement: null,
    arrivalPick: null,
    focusRequest: null,
    progress: null,
    status: '',
    toasts: [],
    update: null,
    installingUpdate: false,
    browserProject: null,
    outsideRevision: 0,
  };
}

/** A request to turn the view to a direction, numbered after the previous one. */
export const nextFocusRequest = (previous: FocusRequest | null, to: { yaw: number; pitch: number }): FocusRequest => ({
  yaw: to.yaw,
  pitch: to.pitch,
  id: (previous?.id ?? 0) + 1,
});

/** The UI fields an operation's selection sets; a field the selection leaves out is kept. */
export function selectionPatch(select: Selection | undefined): Partial<UiSlice> {
  const patch: Partial<UiSlice> = {};
  if (!select) return patch;
  if (select.sceneId !== undefined) patch.activeSceneId = select.sceneId;
  if (select.hotspotId !== undefined) patch.selectedHotspotId = select.hotspotId;
  if (select.floorplanId !== undefined) patch.selectedFloorplanId = select.floorplanId;
  return patch;
}
