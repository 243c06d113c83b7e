import { describe, expect, it } from 'vitest';
import { clampPage, frameAddress, pageCounterText, startPageNumber, steppedZoom, zoomText } from './paging.ts';
import { buildPdfSource } from './pdfjs.ts';

describe('document paging and zoom', () => {
  it.each([
    [undefined, 20, 1],
    [3, 20, 3],
    [2.6, 20, 3],
    [0, 20, 1],
    [-4, 20, 1],
    [25, 20, 20],
    [Number.NaN, 20, 1],
    [5, 0, 1],
  ])('opens start page %s of %d pages at page %d', (start, count, page) => {
    expect(startPageNumber(start, count)).toBe(page);
  });

  it('keeps paging within the document', () => {
    expect([clampPage(0, 3), clampPage(2, 3), clampPage(4, 3)]).toEqual([1, 2, 3]);
  });

  it('zooms in steps of 30 % between 40 % and 300 %', () => {
    const zoomIns: string[] = [];
    for (let zoom = 1, i = 0; i < 9; i++) zoomIns.push(zoomText((zoom = steppedZoom(zoom, 1))));
    expect(zoomIns).toEqual(['130%', '160%', '190%', '220%', '250%', '280%', '300%', '300%', '300%']);
    const zoomOuts: string[] = [];
    for (let zoom = 1, i = 0; i < 4; i++) zoomOuts.push(zoomText((zoom = steppedZoom(zoom, -1))));
    expect(zoomOuts).toEqual(['70%', '40%', '40%', '40%']);
  });

  it('counts pages as "n / count"', () => {
    expect(pageCounterText(3, 17)).toBe('3 / 17');
  });

  it.each([
    [3, 'assets/guide.pdf#page=3'],
    [2.6, 'assets/guide.pdf#page=3'],
    [1, 'assets/guide.pdf'],
    [undefined, 'assets/guide.pdf'],
  ])("opens the browser's viewer for start page %s at %s", (start, address) => {
    expect(frameAddress('assets/guide.pdf', start)).toBe(address);
  });
});

describe('pdf.js source', () => {
  it('passes an address as url and decodes a data address to bytes', () => {
    expect(buildPdfSource('assets/guide.pdf')).toEqual({ url: 'assets/guide.pdf' });
    const pdfStart = Buffer.from('%PDF-1.4\n%âãÏÓ\n').toString('base64');
    const source = buildPdfSource(`data:application/pdf;base64,${pdfStart}`);
    expect(source.url).toBeUndefined();
    expect(Buffer.from(source.data as Uint8Array).toString('latin1')).toBe(Buffer.from('%PDF-1.4\n%âãÏÓ\n').toString('latin1'));
  });
});
