import { describe, expect, it } from 'vitest';
import { firstScenesArrived } from './explorerOpening.ts';

describe('the explorer opens for the first scenes of a project', () => {
  it.each([
    ['the first import into an empty project', { documentId: 'a', scenes: 0 }, { documentId: 'a', scenes: 3 }, true],
    ['a later import', { documentId: 'a', scenes: 3 }, { documentId: 'a', scenes: 5 }, false],
    ['opening another project with scenes', { documentId: 'a', scenes: 0 }, { documentId: 'b', scenes: 2 }, false],
    ['the editor starting', null, { documentId: 'a', scenes: 2 }, false],
    ['deleting the last scene', { documentId: 'a', scenes: 1 }, { documentId: 'a', scenes: 0 }, false],
  ])('%s: %s', (_name, before, now, opens) => {
    expect(firstScenesArrived(before, now)).toBe(opens);
  });
});
