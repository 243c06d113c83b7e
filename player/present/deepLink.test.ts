import { describe, expect, it } from 'vitest';
import { sceneFragment, sceneIdFromFragment, viewFromFragment, withoutFragment } from './deepLink.ts';

const known = new Set(['scene-1', 'a b&c']);
const exists = (id: string) => known.has(id);

describe('deep-link fragment', () => {
  it.each([
    ['#scene=scene-1', 'scene-1'],
    ['#view=1,2&scene=scene-1', 'scene-1'],
    ['#scene=a%20b%26c&view=1,2', 'a b&c'],
    ['#scene=unknown', null],
    ['#xscene=scene-1', null],
    ['#scene=%E0%A4%A', null],
    ['', null],
  ])('%s names %s', (hash, expected) => {
    expect(sceneIdFromFragment(hash, exists)).toBe(expected);
  });

  it.each([
    ['#scene=s&view=-30,10,60', { yaw: -30, pitch: 10, fov: 60 }],
    ['#scene=s&view=12.5,-3', { yaw: 12.5, pitch: -3, fov: 75 }],
    ['#view=+5,.5,90.5&scene=s', { yaw: 5, pitch: 0.5, fov: 90.5 }],
    ['#scene=s&view=1,2,-60', null],
    ['#scene=s&view=abc,1', null],
    ['#scene=s&view=1', null],
    ['#scene=s', null],
  ])('%s reads the view %j', (hash, expected) => {
    expect(viewFromFragment(hash)).toEqual(expected);
  });

  it('writes the scene and the shared view in shortest form', () => {
    expect(sceneFragment('a b&c')).toBe('#scene=a%20b%26c');
    expect(sceneFragment('s', { yaw: 725, pitch: 10, fov: 60 })).toBe('#scene=s&view=5,10,60');
    expect(sceneFragment('s', { yaw: -190.26, pitch: -12.54, fov: 74.6 })).toBe('#scene=s&view=169.7,-12.5,75');
    expect(sceneFragment('s', { yaw: -0.01, pitch: 0, fov: 75 })).toBe('#scene=s&view=0,0,75');
  });

  it('round-trips a written view', () => {
    const hash = sceneFragment('scene-1', { yaw: -30, pitch: 10, fov: 60 });
    expect(sceneIdFromFragment(hash, exists)).toBe('scene-1');
    expect(viewFromFragment(hash)).toEqual({ yaw: -30, pitch: 10, fov: 60 });
    expect(withoutFragment('http://h/p?q=1#scene=x')).toBe('http://h/p?q=1');
  });
});
