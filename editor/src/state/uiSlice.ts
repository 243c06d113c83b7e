// The UI slice: what the author looks at and what the workspace reports, apart from the document.

import type { UpdateInfo } from '../../host/bridge.ts';
import type { ImportProgress } from '../import/kinds.ts';
import type { Section } from '../session/constants.ts';
import type { ProjectSummary } from '../session/commands.ts';
import type { Selection } from '../operations/result.ts';

export interface Toast {
  id: number;
  text: string;
  danger: boolean;
}

export interface UiSlice {
  section: Section;
  activeSceneId: string | null;
  selectedHotspotId: string | null;
  selectedFloorplanId: string | null;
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

/** The UI fields an operation's selection sets; a field the selection leaves out is kept. */
export function selectionPatch(select: Selection | undefined): Partial<UiSlice> {
  const patch: Partial<UiSlice> = {};
  if (!select) return patch;
  if (select.sceneId !== undefined) patch.activeSceneId = select.sceneId;
  if (select.hotspotId !== undefined) patch.selectedHotspotId = select.hotspotId;
  if (select.floorplanId !== undefined) patch.selectedFloorplanId = select.floorplanId;
  return patch;
}
