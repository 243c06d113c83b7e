// The standard marker as page content: shape, colour, size, pulse, label and its icon (a custom picture
// when it has one, else its line icon).

import { clampIconSize, hotspotColor, hotspotIconName, hotspotTypeLabel, type Hotspot } from '../../document/index.ts';
import { element } from './element.ts';
import { iconSvg, type IconBodies } from './icons.ts';

/** The icon holder: the picture at `pictureSource` when given, else the line icon. */
export function markerIcon(hotspot: Hotspot, bodies: IconBodies, pictureSource: string): HTMLElement {
  const holder = element('span', 'viewer-hotspot-icon');
  if (pictureSource) {
    const image = element('img', 'viewer-hotspot-image');
    image.src = pictureSource;
    image.alt = '';
    image.draggable = false;
    holder.append(image);
  } else {
    holder.innerHTML = iconSvg(bodies, hotspotIconName(hotspot));
  }
  return holder;
}

/** Styles a page node as the hotspot's standard marker and fills in its icon and label. */
export function styleMarkerNode(node: HTMLElement, hotspot: Hotspot, bodies: IconBodies, pictureSource: string): void {
  const classes = ['viewer-hotspot', String(hotspot.type), `label-${hotspot.labelMode || 'hover'}`];
  if (hotspot.pulse) classes.push('pulse');
  if (hotspot.pulse && hotspot.pulseStyle === 'ripple') classes.push('pulse-ripple');
  if (hotspot.markerShape && hotspot.markerShape !== 'circle') classes.push(`shape-${hotspot.markerShape}`);
  node.className = classes.join(' ');
  node.style.setProperty('--pin-color', hotspotColor(hotspot));
  node.style.setProperty('--hotspot-size', `${clampIconSize(hotspot.iconSize)}px`);
  const label = element('span', 'viewer-hotspot-label');
  const typeLabel = hotspotTypeLabel(hotspot);
  label.append(element('small', undefined, typeLabel), element('strong', undefined, hotspot.label || typeLabel));
  node.append(markerIcon(hotspot, bodies, pictureSource), label);
  node.setAttribute('aria-label', hotspot.label || typeLabel);
}
