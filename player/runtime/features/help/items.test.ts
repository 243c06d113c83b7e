import { describe, expect, it } from 'vitest';
import { helpItems, type HelpFacts } from './items.ts';

const base: HelpFacts = { touch: false, sceneCount: 1, sceneMenu: true, mapShown: false, vrButton: false, contactSide: null };
const titles = (facts: Partial<HelpFacts>) => helpItems({ ...base, ...facts }).map((item) => item.title);

describe('the help items', () => {
  it.each([
    ['a one-scene tour', {}, ['Look around', 'Zoom', 'Hotspots']],
    ['several scenes', { sceneCount: 3 }, ['Look around', 'Zoom', 'Hotspots', 'Move around']],
    ['a map that shows', { mapShown: true }, ['Look around', 'Zoom', 'Hotspots', 'Map']],
    ['the VR button', { vrButton: true }, ['Look around', 'Zoom', 'Hotspots', 'VR headset']],
    ['a contact rail', { contactSide: 'left' as const }, ['Look around', 'Zoom', 'Hotspots', 'Get in touch']],
  ])('%s', (_title, facts, expected) => {
    expect(titles(facts)).toEqual(expected);
  });

  it('words each item for touch or mouse and names the contact side', () => {
    const mouse = helpItems({ ...base, sceneCount: 2, contactSide: 'right' });
    const touch = helpItems({ ...base, touch: true, sceneCount: 2, sceneMenu: false });
    expect(mouse.map((item) => item.text)).toEqual([
      'Click and drag the picture, or use the arrow keys.',
      'Scroll the mouse wheel.',
      'Click the markers to see pictures, videos and information.',
      'Arrows take you to the next place. The scene bar lists every place.',
      'The buttons on the right call, message or show the way.',
    ]);
    expect(touch.map((item) => item.text)).toEqual([
      'Swipe the picture in any direction.',
      'Pinch with two fingers.',
      'Tap the markers to see pictures, videos and information.',
      'Arrows take you to the next place.',
    ]);
  });
});
