// Page nodes of the special hotspot shapes on flat screens: floor rings, floor arrows, standing arrows,
// landmark signs and highlight labels. Their looks live in shapes.css.

import { calloutPoleHeight, effectiveLabelMode, hotspotColor, hotspotTypeLabel, landmarkHasContent, type Hotspot } from '../../document/index.ts';
import { readableTextOn } from './colour.ts';
import { element as createElement } from './element.ts';
import { floorRingPixels, sizeWithin } from './shapeGeometry.ts';

const SVG_NS = 'http://www.w3.org/2000/svg';

function label(hotspot: Hotspot): string {
  return (hotspot.label || '').trim();
}

function labelled(node: HTMLElement, title: string, accessible: string): void {
  node.title = title;
  node.setAttribute('aria-label', accessible);
}

export function styleFloorRingNode(node: HTMLElement, hotspot: Hotspot): void {
  node.className = 'viewer-hotspot-floor';
  node.style.setProperty('--pin-color', hotspotColor(hotspot));
  node.style.setProperty('--hotspot-size', `${floorRingPixels(hotspot.iconSize)}px`);
  labelled(node, label(hotspot) || 'Move to nearby scene', `Move to: ${label(hotspot) || 'nearby scene'}`);
  node.append(createElement('span', 'viewer-hotspot-floor-ring'), createElement('span', 'viewer-hotspot-floor-dot'));
}

export function styleFloorArrowNode(node: HTMLElement, hotspot: Hotspot): void {
  node.className = `viewer-hotspot-arrow label-${effectiveLabelMode(hotspot)}`;
  labelled(node, label(hotspot) || 'Go', `Go to: ${label(hotspot) || 'next scene'}`);
  node.append(createElement('span', 'viewer-hotspot-arrow-label', label(hotspot)));
}

export function styleStandingArrowNode(node: HTMLElement, hotspot: Hotspot): void {
  node.className = `viewer-hotspot-pointer label-${effectiveLabelMode(hotspot)}`;
  node.style.setProperty('--pin-color', hotspot.iconColor || '#ffffff');
  node.style.setProperty('--pointer-size', `${Math.round(sizeWithin(hotspot.iconSize, 72) * 2.1)}px`);
  labelled(node, label(hotspot) || 'Go', `Go to: ${label(hotspot) || 'next scene'}`);
  if (label(hotspot)) node.append(createElement('span', 'viewer-hotspot-pointer-label', label(hotspot)));
  const chevrons = createElement('span', 'viewer-hotspot-pointer-chevrons');
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('viewBox', '0 0 60 92');
  svg.style.transform = `rotate(${Number((hotspot as { arrowDirection?: unknown }).arrowDirection) || 0}deg)`;
  for (const d of ['M12 82 30 64 48 82', 'M12 56 30 38 48 56', 'M12 30 30 12 48 30']) {
    const path = document.createElementNS(SVG_NS, 'path');
    path.setAttribute('d', d);
    svg.append(path);
  }
  chevrons.append(svg);
  node.append(chevrons);
}

export function styleLandmarkNode(node: HTMLElement, hotspot: Hotspot, iconMarkup: string, picture: string): void {
  const callout = (hotspot.callout ?? {}) as { cardColor?: string; subtitle?: string };
  const pin = hotspotColor(hotspot);
  const card = callout.cardColor || pin;
  const subtitle = (callout.subtitle || '').trim();
  node.className = 'viewer-landmark';
  if (hotspot.pulse) node.classList.add('pulse');
  if (!landmarkHasContent(hotspot)) node.classList.add('static');
  node.style.setProperty('--pin-color', pin);
  node.style.setProperty('--landmark-card', card);
  node.style.setProperty('--landmark-ink', readableTextOn(card));
  node.style.setProperty('--landmark-pole', `${calloutPoleHeight(hotspot)}px`);
  const accessible = `${label(hotspot) || 'Landmark'}${subtitle ? `, ${subtitle}` : ''}`;
  labelled(node, accessible, accessible);
  const cardNode = createElement('span', 'viewer-landmark-card');
  const iconBox = createElement('span', 'viewer-landmark-icon');
  if (picture) {
    const image = createElement('img');
    image.alt = '';
    image.src = picture;
    iconBox.append(image);
  } else {
    iconBox.innerHTML = iconMarkup;
  }
  const text = createElement('span', 'viewer-landmark-text');
  text.append(createElement('strong', undefined, label(hotspot) || 'Landmark'));
  if (subtitle) text.append(createElement('small', undefined, subtitle));
  cardNode.append(iconBox, text);
  node.append(cardNode, createElement('span', 'viewer-landmark-pole'), createElement('span', 'viewer-landmark-pin'));
}

export function styleWallVideoNode(node: HTMLElement, hotspot: Hotspot): void {
  node.className = 'viewer-wall-video';
  const name = label(hotspot) ? `${hotspotTypeLabel(hotspot)}: ${label(hotspot)}` : hotspotTypeLabel(hotspot);
  labelled(node, name, name);
}

export function styleHighlightLabel(node: HTMLElement, hotspot: Hotspot): void {
  node.className = `viewer-hotspot-polygon-label label-${hotspot.labelMode || 'hover'}`;
  node.textContent = label(hotspot) || hotspotTypeLabel(hotspot);
  node.setAttribute('aria-label', label(hotspot) ? `${hotspotTypeLabel(hotspot)}: ${label(hotspot)}` : hotspotTypeLabel(hotspot));
}
