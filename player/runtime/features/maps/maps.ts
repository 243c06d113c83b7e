// Floor plans, minimap and tour map — seam. The map button is hidden by the chrome until this lands.

export function updateFloorRadar(): void {}

export function syncFloorMinimap(): void {}

/** Re-renders the tour map panel when it is open (it never is yet). */
export function renderMapPanelIfOpen(): void {}
