// What the help overlay lists: the ways to explore that this tour offers on this device.

export type HelpIcon = 'look' | 'zoom' | 'hotspot' | 'move' | 'map' | 'vr' | 'contact';

export interface HelpItem {
  icon: HelpIcon;
  title: string;
  text: string;
}

export interface HelpFacts {
  /** The primary pointer is coarse (a phone or tablet). */
  touch: boolean;
  sceneCount: number;
  sceneMenu: boolean;
  /** A tour map would show: its button is on and the map is on the page. */
  mapShown: boolean;
  vrButton: boolean;
  /** The side of the contact rail, or null without one. */
  contactSide: 'left' | 'right' | null;
}

export function helpItems(facts: HelpFacts): HelpItem[] {
  const { touch } = facts;
  const items: HelpItem[] = [
    { icon: 'look', title: 'Look around', text: touch ? 'Swipe the picture in any direction.' : 'Click and drag the picture, or use the arrow keys.' },
    // The keyboard has no zoom keys, so the mouse wording names the wheel alone.
    { icon: 'zoom', title: 'Zoom', text: touch ? 'Pinch with two fingers.' : 'Scroll the mouse wheel.' },
    { icon: 'hotspot', title: 'Hotspots', text: `${touch ? 'Tap' : 'Click'} the markers to see pictures, videos and information.` },
  ];
  if (facts.sceneCount > 1) {
    items.push({ icon: 'move', title: 'Move around', text: `Arrows take you to the next place.${facts.sceneMenu ? ' The scene bar lists every place.' : ''}` });
  }
  if (facts.mapShown) items.push({ icon: 'map', title: 'Map', text: 'Shows where you are and which way you are looking.' });
  if (facts.vrButton) items.push({ icon: 'vr', title: 'VR headset', text: 'Press the headset button to walk through it in VR.' });
  if (facts.contactSide) {
    items.push({ icon: 'contact', title: 'Get in touch', text: `The buttons on the ${facts.contactSide} call, message or show the way.` });
  }
  return items;
}
