import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { embedCode, qrFileName, qrModules, qrSvg, whatsappLink } from './share.ts';

const LINK = 'https://tours.example.org/harbour-museum-k7m2q/';
const folder = mkdtempSync(join(tmpdir(), 'orivex-qr-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

/** The modules as a greyscale picture (4 pixels each, quiet zone of 4) that zbarimg reads. */
function decodeModules(link: string): string {
  const { size, dark } = qrModules(link);
  const scale = 4;
  const side = (size + 8) * scale;
  const pixels = Buffer.alloc(side * side, 255);
  for (let y = 0; y < side; y += 1) {
    for (let x = 0; x < side; x += 1) {
      const row = Math.floor(y / scale) - 4;
      const column = Math.floor(x / scale) - 4;
      if (row >= 0 && column >= 0 && row < size && column < size && dark(row, column)) pixels[y * side + x] = 0;
    }
  }
  const file = join(folder, 'code.pgm');
  writeFileSync(file, Buffer.concat([Buffer.from(`P5\n${side} ${side}\n255\n`), pixels]));
  return execFileSync('zbarimg', ['--raw', '-q', file], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim();
}

describe('sharing a link', () => {
  it('writes the WhatsApp message with the tour name, or a stand-in for an unnamed tour', () => {
    expect(whatsappLink('Café & Bar', LINK)).toBe(
      `https://wa.me/?text=${encodeURIComponent(`Café & Bar - take the virtual tour: ${LINK}`)}`,
    );
    expect(decodeURIComponent(whatsappLink('  ', LINK).split('text=')[1])).toBe(`Virtual tour - take the virtual tour: ${LINK}`);
  });

  it('embeds the link in an iframe that allows full screen and VR, escaping the address', () => {
    expect(embedCode(LINK)).toBe(
      `<iframe src="${LINK}" width="100%" height="600" style="border:0;border-radius:12px" allow="fullscreen; xr-spatial-tracking; gyroscope; accelerometer" allowfullscreen></iframe>`,
    );
    expect(embedCode('https://t.example/a"b<c>/')).toContain('src="https://t.example/a&quot;b&lt;c&gt;/"');
  });

  it('names the PNG after the link', () => {
    expect(qrFileName('harbour-museum-k7m2q')).toBe('harbour-museum-k7m2q-qr-code.png');
    expect(qrFileName(undefined)).toBe('tour-qr-code.png');
  });
});

describe('the QR code', () => {
  it.each([LINK, 'https://t.example/ab-cde12/', `https://tours.example.org/${'x'.repeat(42)}-k7m2q/`])('decodes to %s', (link) => {
    expect(decodeModules(link)).toBe(link);
  });

  it('uses level M in the smallest version that holds the link', () => {
    // 30 bytes: version 2 at level L (25 modules), version 3 at level M (29), version 4 at Q or H (33).
    const link = 'https://t.example/abc-k7m2q/xy';
    expect(link).toHaveLength(30);
    expect(qrModules(link).size).toBe(29);
  });

  it('draws every module as a 5-unit cell inside a margin of 3 cells', () => {
    const { size, dark } = qrModules(LINK);
    const svg = qrSvg(LINK);
    const side = (size + 6) * 5;
    expect(svg).toContain(`viewBox="0 0 ${side} ${side}"`);
    const cells = [...svg.matchAll(/M(\d+) (\d+)h5v5h-5z/g)].map((m) => `${(Number(m[2]) - 15) / 5},${(Number(m[1]) - 15) / 5}`);
    const expected: string[] = [];
    for (let row = 0; row < size; row += 1) for (let column = 0; column < size; column += 1) if (dark(row, column)) expected.push(`${row},${column}`);
    expect(cells).toEqual(expected);
  });
});
