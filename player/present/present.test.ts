import { describe, expect, it } from 'vitest';
import { iconSvg, markerIconImageUrl, wallTextBoxColor } from './index.ts';

const bodies = { info: '<circle r="1"></circle>', pin: '<path d="M1 1"></path>' };

describe('marker icon markup', () => {
  it.each([
    ['a known name', 'pin', 'currentColor', '<path d="M1 1"></path>', 'stroke="currentColor"'],
    ['an unknown name shows the info icon', 'nowhere', 'currentColor', '<circle r="1"></circle>', 'stroke="currentColor"'],
    ['a stroke cannot close its attribute', 'pin', '#fff" onload="x', '<path d="M1 1"></path>', 'stroke="#fff onload=x"'],
  ])('%s', (_title, name, stroke, body, strokeAttribute) => {
    const svg = iconSvg(bodies, name, stroke);
    expect(svg.startsWith('<svg viewBox="0 0 24 24"')).toBe(true);
    expect(svg).toContain(`>${body}</svg>`);
    expect(svg).toContain(strokeAttribute);
  });

  it('draws the icon white at 256 px for a marker picture', () => {
    const url = markerIconImageUrl(bodies, 'pin');
    expect(url.startsWith('data:image/svg+xml;charset=utf-8,')).toBe(true);
    const svg = decodeURIComponent(url.slice(url.indexOf(',') + 1));
    expect(svg).toContain('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 24 24"');
    expect(svg).toContain('stroke="#ffffff"');
  });
});

describe('wall text box colour', () => {
  it.each([
    ['#112233', 0.5, 'color-mix(in srgb, #112233 50%, transparent)'],
    ['#112233', undefined, 'color-mix(in srgb, #112233 70%, transparent)'],
    ['#112233', Number.NaN, 'color-mix(in srgb, #112233 70%, transparent)'],
    ['#112233', 0.333, 'color-mix(in srgb, #112233 33%, transparent)'],
  ])('%s at %s', (background, opacity, expected) => {
    expect(wallTextBoxColor(background, opacity)).toBe(expected);
  });
});
