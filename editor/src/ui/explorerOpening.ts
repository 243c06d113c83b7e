// A new author starts with both side panes folded away. The first scenes that come into a project (its
// first import) open the explorer once, so that they are in sight; folding it again is the author's choice.

export interface SceneTally {
  documentId: string | undefined;
  scenes: number;
}

/** Whether going from `before` to `now` is the first arrival of scenes in the same project. */
export function firstScenesArrived(before: SceneTally | null, now: SceneTally): boolean {
  return before !== null && before.documentId === now.documentId && before.scenes === 0 && now.scenes > 0;
}
