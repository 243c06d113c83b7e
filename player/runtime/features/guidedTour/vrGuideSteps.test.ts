import { describe, expect, it } from 'vitest';
import { guideCardDirection, guideKicker, guidePointer } from './vrGuideSteps.ts';

describe('the guided tour in VR', () => {
  it('puts the card 17° below the stop, its pitch held within ±40°', () => {
    expect(guideCardDirection({ yaw: 120, pitch: 10 })).toEqual({ yaw: 120, pitch: -7 });
    expect(guideCardDirection({ yaw: 0, pitch: 75 })).toEqual({ yaw: 0, pitch: 23 });
  });

  it.each([
    ['looking at the subject', { yaw: 100, pitch: 0 }, { yaw: 110, pitch: 5 }, null],
    ['the subject to the right', { yaw: 0, pitch: 0 }, { yaw: 90, pitch: 0 }, 1],
    ['the subject to the left, the short way round', { yaw: 170, pitch: 0 }, { yaw: -100, pitch: 0 }, 1],
    ['the subject to the left', { yaw: 0, pitch: 0 }, { yaw: -60, pitch: 0 }, -1],
    ['the subject straight above (34° up is just within 0.6 rad)', { yaw: 0, pitch: 0 }, { yaw: 0, pitch: 34 }, null],
  ])('points with %s', (_title, head, target, side) => {
    const pointer = guidePointer(head, target, 0);
    expect(pointer?.side ?? null).toBe(side);
  });

  it('sways the pointer toward the subject and keeps it near eye height', () => {
    const pointer = guidePointer({ yaw: 10, pitch: -60 }, { yaw: 180, pitch: 0 }, (Math.PI / 2) * 260)!;
    expect(pointer.yaw).toBeCloseTo(10 + 17.5, 9);
    expect(pointer.pitch).toBe(-36);
  });

  it('counts the stops from 1', () => {
    expect(guideKicker(0, 3)).toBe('GUIDED TOUR · 1 / 3');
  });
});
