// The built editor: what the first paint loads. The entry chunk and everything it imports statically
// must leave out three.js and the player generator, which are loaded when a panorama or an export
// first needs them.

import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

const dist = join(import.meta.dirname, 'dist');

/** The scripts the page loads before it can paint: the entry named by index.html and its static imports. */
function firstPaintScripts(): Map<string, string> {
  const html = readFileSync(join(dist, 'index.html'), 'utf8');
  const entry = /<script type="module"[^>]*src="\.\/([^"]+)"/.exec(html)?.[1];
  if (!entry) throw new Error('index.html names no entry script');
  const scripts = new Map<string, string>();
  const visit = (file: string) => {
    if (scripts.has(file)) return;
    const text = readFileSync(join(dist, file), 'utf8');
    scripts.set(file, text);
    // Static imports only (`import "./x.js"`, `from "./x.js"`); `import("./x.js")` is loaded on demand.
    for (const match of text.matchAll(/(?:\bfrom\s*|\bimport\s*)["']\.\/([^"']+\.js)["']/g)) {
      visit(join(file, '..', match[1]));
    }
  };
  visit(entry);
  return scripts;
}

const LOADED_ON_DEMAND = [
  { part: 'three.js', marker: 'THREE.WebGLRenderer' },
  { part: 'the player generator', marker: 'Built with Orivex Studio' },
];

describe.skipIf(!existsSync(join(dist, 'index.html')))('the built editor', () => {
  it.each(LOADED_ON_DEMAND)('has $part in a chunk of its own, found by its marker', ({ marker }) => {
    const assets = join(dist, 'assets');
    const holders = readdirSync(assets).filter((file) => file.endsWith('.js') && readFileSync(join(assets, file), 'utf8').includes(marker));
    expect(holders.length).toBeGreaterThan(0);
  });

  it.each(LOADED_ON_DEMAND)('paints first without $part', ({ marker }) => {
    const scripts = firstPaintScripts();
    expect(scripts.size).toBeGreaterThan(0);
    for (const [file, text] of scripts) expect(text.includes(marker), `${file} holds ${marker}`).toBe(false);
  });
});
