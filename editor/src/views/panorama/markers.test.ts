import { describe, expect, it } from 'vitest';
import type { Hotspot } from '../../model.ts';
import { chevronKeyframes } from './floorArrow.ts';
import { markerAccessibleLabel, markerForm } from './markers.ts';

const hotspot = (fields: Record<string, unknown>) => ({ id: 'h', label: 'Hall', position: { yaw: 0, pitch: 0 }, ...fields }) as unknown as Hotspot;

describe('how the view draws a hotspot', () => {
  it.each([
    ['a plain info point', { type: 'info' }, 'marker', 'Info: Hall'],
    ['wall text', { type: 'text', text: 'Exit' }, 'wallText', 'Text: Exit'],
    ['wall text with a callout stays wall text', { type: 'text', text: 'Exit', callout: {} }, 'wallText', 'Text: Exit'],
    ['an info point with a callout', { type: 'info', callout: { subtitle: 'Lobby' } }, 'landmark', 'Landmark: Hall'],
    ['a navigation link with a callout', { type: 'navigation', navigationStyle: 'arrow', callout: {} }, 'landmark', 'Landmark: Hall'],
    ['a floor ring', { type: 'navigation', navigationStyle: 'move' }, 'floorRing', 'Move to: Hall'],
    ['a floor arrow', { type: 'navigation', navigationStyle: 'arrow' }, 'floorArrow', 'Go to: Hall'],
    ['a standing arrow', { type: 'navigation', navigationStyle: 'pointer' }, 'standingArrow', 'Go to: Hall'],
    ['a jump link', { type: 'navigation', navigationStyle: 'jump' }, 'marker', 'Go: Hall'],
    ['a floor style on another kind', { type: 'image', navigationStyle: 'move' }, 'marker', 'Image: Hall'],
  ])('%s', (_title, fields, form, label) => {
    expect(markerForm(hotspot(fields))).toBe(form);
    expect(markerAccessibleLabel(hotspot(fields))).toBe(label);
  });
});

describe('a floor arrow chevron flow as keyframes', () => {
  it('lights up and glides toward the tip (up the plate) linearly between the turning points', () => {
    expect(chevronKeyframes(false, 100)).toEqual([
      { offset: 0, opacity: 0.4, translate: '0 4.20px' },
      { offset: 0.35, opacity: 1, translate: '0 0.00px' },
      { offset: 0.65, opacity: 1, translate: '0 -3.60px' },
      { offset: 1, opacity: 0.4, translate: '0 -7.80px' },
    ]);
  });
  it('runs deeper and farther with a pulse', () => {
    const [first, , , last] = chevronKeyframes(true, 100);
    expect(first!.opacity).toBeCloseTo(0.2, 9);
    expect(last!.opacity).toBeCloseTo(0.2, 9);
    expect(last!.translate).toBe('0 -14.30px');
  });
});
