// The VR dock, site map and assistant button — seam: nothing to build until VR mode exists.

export async function ensureVrDock(): Promise<void> {}

export async function ensureVrAiToggleMesh(): Promise<void> {}
