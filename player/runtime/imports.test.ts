// Reads the import statements of the player runtime and the shared drawing modules, and holds them to
// the one-way shape: the core imports no hotspot or feature code, the hotspot layer no feature, no
// feature another feature, the drawing modules nothing of the runtime, and no module reaches itself
// again through its imports.

import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const PLAYER = resolve(import.meta.dirname, '..');

/** Module path relative to player/ → the relative modules it imports (also relative to player/). */
type ImportGraph = Record<string, string[]>;

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { recursive: true, encoding: 'utf8' })
    .filter((name) => name.endsWith('.ts') && !name.endsWith('.test.ts'))
    .map((name) => join(folder, name));
}

function readImportGraph(folders: string[]): ImportGraph {
  const graph: ImportGraph = {};
  for (const file of folders.flatMap((folder) => sourceFiles(join(PLAYER, folder)))) {
    const { importedFiles } = ts.preProcessFile(readFileSync(file, 'utf8'), true, true);
    graph[relative(PLAYER, file)] = importedFiles
      .map((imported) => imported.fileName)
      .filter((name) => name.startsWith('.'))
      .map((name) => relative(PLAYER, resolve(dirname(file), name)));
  }
  return graph;
}

/** The part of the player a module belongs to: `core`, `hotspots`, `feature:<name>`, `shared`, `present`, or other. */
function partOf(path: string): string {
  const feature = /^runtime\/features\/([^/]+)\//.exec(path);
  if (feature) return `feature:${feature[1]}`;
  if (path.startsWith('runtime/core/')) return 'core';
  if (path.startsWith('runtime/hotspots/')) return 'hotspots';
  if (path.startsWith('runtime/shared/')) return 'shared';
  if (path.startsWith('present/')) return 'present';
  if (path.startsWith('runtime/')) return 'runtime';
  return 'other';
}

/** Which parts each part may not import. */
function forbidden(from: string, to: string): boolean {
  if (from === to) return false;
  if (from === 'core') return to === 'hotspots' || to.startsWith('feature:') || to === 'runtime';
  if (from === 'hotspots') return to.startsWith('feature:') || to === 'runtime';
  if (from.startsWith('feature:')) return to.startsWith('feature:') || to === 'runtime';
  if (from === 'present') return to !== 'other';
  // Pure helpers any feature may use: they build on the document and the drawing modules only.
  if (from === 'shared') return to !== 'other' && to !== 'present';
  return false;
}

function layerViolations(graph: ImportGraph): string[] {
  return Object.entries(graph).flatMap(([from, imports]) =>
    imports.filter((to) => forbidden(partOf(from), partOf(to))).map((to) => `${from} → ${to}`),
  );
}

/** Every import cycle, each as the path that closes it (found by depth-first search). */
function importCycles(graph: ImportGraph): string[] {
  const cycles: string[] = [];
  const state = new Map<string, 'open' | 'done'>();
  const stack: string[] = [];
  const visit = (module: string) => {
    state.set(module, 'open');
    stack.push(module);
    for (const next of graph[module] ?? []) {
      if (state.get(next) === 'open') cycles.push([...stack.slice(stack.indexOf(next)), next].join(' → '));
      else if (!state.has(next)) visit(next);
    }
    stack.pop();
    state.set(module, 'done');
  };
  for (const module of Object.keys(graph)) if (!state.has(module)) visit(module);
  return cycles;
}

describe('the import rules', () => {
  it.each([
    ['core importing a feature', { 'runtime/core/a.ts': ['runtime/features/menu/index.ts'] }, ['runtime/core/a.ts → runtime/features/menu/index.ts']],
    ['core importing the hotspot layer', { 'runtime/core/a.ts': ['runtime/hotspots/index.ts'] }, ['runtime/core/a.ts → runtime/hotspots/index.ts']],
    ['the hotspot layer importing a feature', { 'runtime/hotspots/a.ts': ['runtime/features/panels/index.ts'] }, ['runtime/hotspots/a.ts → runtime/features/panels/index.ts']],
    ['a feature importing another', { 'runtime/features/menu/a.ts': ['runtime/features/title/index.ts'] }, ['runtime/features/menu/a.ts → runtime/features/title/index.ts']],
    ['a feature importing the entry', { 'runtime/features/menu/a.ts': ['runtime/main.ts'] }, ['runtime/features/menu/a.ts → runtime/main.ts']],
    ['drawing importing the runtime', { 'present/a.ts': ['runtime/core/dom.ts'] }, ['present/a.ts → runtime/core/dom.ts']],
    ['a feature using core, hotspots and its own files', { 'runtime/features/menu/a.ts': ['runtime/core/index.ts', 'runtime/hotspots/index.ts', 'runtime/features/menu/b.ts'] }, []],
    ['shared helpers importing the core', { 'runtime/shared/a.ts': ['runtime/core/dom.ts'] }, ['runtime/shared/a.ts → runtime/core/dom.ts']],
    ['shared helpers importing a feature', { 'runtime/shared/a.ts': ['runtime/features/menu/index.ts'] }, ['runtime/shared/a.ts → runtime/features/menu/index.ts']],
    ['features and hotspots using shared helpers', { 'runtime/features/menu/a.ts': ['runtime/shared/a.ts'], 'runtime/hotspots/a.ts': ['runtime/shared/a.ts'], 'runtime/shared/a.ts': ['present/a.ts', '../document/index.ts'] }, []],
    ['core and drawing using the document', { 'runtime/core/a.ts': ['../document/index.ts'], 'present/a.ts': ['../document/index.ts'] }, []],
  ])('%s', (_title, graph, expected) => {
    expect(layerViolations(graph)).toEqual(expected);
  });

  it.each([
    ['a module importing itself', { 'a.ts': ['a.ts'] }, ['a.ts → a.ts']],
    ['a loop of three', { 'a.ts': ['b.ts'], 'b.ts': ['c.ts'], 'c.ts': ['a.ts'] }, ['a.ts → b.ts → c.ts → a.ts']],
    ['a diamond without a loop', { 'a.ts': ['b.ts', 'c.ts'], 'b.ts': ['d.ts'], 'c.ts': ['d.ts'] }, []],
  ])('finds cycles: %s', (_title, graph, expected) => {
    expect(importCycles(graph)).toEqual(expected);
  });
});

describe('the player runtime', () => {
  const graph = readImportGraph(['runtime', 'present']);

  it('is read whole', () => {
    expect(graph['runtime/main.ts']).toContain('runtime/core/index.ts');
    expect(Object.keys(graph).filter((path) => partOf(path).startsWith('feature:')).length).toBeGreaterThan(10);
    expect(graph['runtime/hotspots/meshes.ts']).toContain('present/index.ts');
  });

  it('keeps its imports one-way', () => {
    expect(layerViolations(graph)).toEqual([]);
  });

  it('has no import cycle', () => {
    expect(importCycles(graph)).toEqual([]);
  });
});
