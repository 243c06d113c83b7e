// Pure drawing of hotspots, shared by the player and the editor's panorama view.

export { iconSvg, markerIconImageUrl, type IconBodies } from './icons.ts';
export { drawMarkerBase, drawMarkerIcon, drawMarkerPicture, MARKER_CANVAS_SIZE, markerShapePath } from './markerCanvas.ts';
export { markerIcon, styleMarkerNode } from './markerNode.ts';
export { drawWallText, styleWallTextNode, wallTextBoxColor } from './wallText.ts';
export {
  colorLuminance,
  HIGHLIGHT_OUTLINE_WIDTH,
  HIGHLIGHT_SHADOW_WIDTH,
  highlightColor,
  HOTSPOT_POLYGON_RADIUS,
  polygonFillPositions,
  polygonRibbonPositions,
  triangulatePolygon,
  unwrapPolygonYaws,
} from './highlight.ts';
