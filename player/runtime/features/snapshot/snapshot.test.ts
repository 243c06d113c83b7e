import { describe, expect, it } from 'vitest';
import { snapshotFileName, snapshotStrip } from './layout.ts';

describe('snapshot', () => {
  it.each([
    ['Harbour: Offices?', 'Hall/East', 'Harbour Offices - HallEast.jpg'],
    ['  Lobby  tour ', '', 'Lobby tour.jpg'],
    ['', '', 'tour.jpg'],
    [undefined, 'Garden', 'Garden.jpg'],
    ['a<b>c|d*"e', '  ', 'abcde.jpg'],
    ['x'.repeat(100), 'y', `${'x'.repeat(80)}.jpg`],
  ])('names %j and %j as %j', (tour, scene, name) => {
    expect(snapshotFileName(tour, scene)).toBe(name);
  });

  it.each([
    [540, { height: 44, barWidth: 6, fontSize: 16, textX: 22 }],
    [1080, { height: 76, barWidth: 9, fontSize: 27, textX: 38 }],
  ])('a %d px view gets the strip %j', (viewHeight, strip) => {
    expect(snapshotStrip(viewHeight)).toEqual(strip);
  });
});
