// Pure drawing of hotspots, shared by the player and the editor's panorama view.

export { iconSvg, markerIconImageUrl, type IconBodies } from './icons.ts';
export { drawMarkerBase, drawMarkerIcon, drawMarkerPicture, MARKER_CANVAS_SIZE, markerShapePath } from './markerCanvas.ts';
export { markerIcon, styleMarkerNode } from './markerNode.ts';
export { drawWallText, styleWallTextNode, wallTextBoxColor } from './wallText.ts';
export { floorChevronFlow, floorChevronPhase, FLOOR_CHEVRON_KEY_PHASES, FLOOR_CHEVRON_LAG_MS, FLOOR_CHEVRON_SIZE, paintFloorChevron, paintStandingChevron } from './chevrons.ts';
export { styleFloorArrowNode, styleFloorRingNode, styleHighlightLabel, styleLandmarkNode, styleStandingArrowNode } from './shapeNodes.ts';
