// The editor's folders depend one way: pure operations and the host's and browser's services at the
// bottom, then the state slices, then persistence and the session, and the React pages on top. This
// reads every module's imports and fails on a forbidden dependency, an import cycle between modules or
// a loop between folders.

import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const root = import.meta.dirname;

function modules(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return modules(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [relative(root, path)] : [];
  });
}

/** The modules inside the editor that a module imports, with whether only types are taken. */
function importsOf(module: string): Array<{ target: string; typeOnly: boolean }> {
  const text = readFileSync(join(root, module), 'utf8');
  const found: Array<{ target: string; typeOnly: boolean }> = [];
  for (const match of text.matchAll(/^\s*(import|export)\s+(type\s+)?(?:[^'";]*?\s+from\s+)?'(\.[^'?]+)[^']*'|import\('(\.[^']+)'\)/gm)) {
    const specifier = match[3] ?? match[4];
    const target = relative(root, resolve(dirname(join(root, module)), specifier));
    if (!target.startsWith('..')) found.push({ target, typeOnly: Boolean(match[2]) });
  }
  return found;
}

const all = modules(root);
const graph = new Map(all.map((m) => [m, importsOf(m)]));
const folderOf = (module: string) => (module.includes('/') ? module.split('/')[0] : '.');
/** The entry point stands apart from the small shared modules at the root, which everything may use. */
const unitOf = (module: string) => (module === 'main.tsx' ? module : folderOf(module));

/** Folders each folder may take values from; type-only imports are not counted. */
const allowed: Record<string, string[]> = {
  operations: ['operations', '.'],
  state: ['state', 'operations', '.'],
  views: ['views', 'import', '.'],
  persistence: ['persistence', 'import', 'platform', '.'],
  platform: ['platform', '.'],
};

describe('editor layout', () => {
  it.each(Object.entries(allowed))('%s takes values only from the folders below it', (folder, folders) => {
    const wrong = all
      .filter((m) => folderOf(m) === folder)
      .flatMap((m) => graph.get(m)!.filter((i) => !i.typeOnly && !folders.includes(folderOf(i.target))).map((i) => `${m} → ${i.target}`));
    expect(wrong).toEqual([]);
  });

  it('only the workspace shell opens the pages', () => {
    const wrong = all
      .filter((m) => folderOf(m) !== 'sections' && m !== 'ui/Workspace.tsx')
      .flatMap((m) => graph.get(m)!.filter((i) => folderOf(i.target) === 'sections').map((i) => `${m} → ${i.target}`));
    expect(wrong).toEqual([]);
  });

  it('has no import cycle between modules', () => {
    expect(cyclesOf(all, (module) => graph.get(module)!.filter((i) => !i.typeOnly && graph.has(i.target)).map((i) => i.target))).toEqual([]);
  });

  it('has no import loop between folders, type imports included', () => {
    const uses = new Map<string, Set<string>>();
    for (const [module, imports] of graph) {
      for (const { target } of imports) {
        const [from, to] = [unitOf(module), unitOf(target)];
        if (graph.has(target) && from !== to) uses.set(from, (uses.get(from) ?? new Set()).add(to));
      }
    }
    expect(cyclesOf([...uses.keys()], (unit) => [...(uses.get(unit) ?? [])])).toEqual([]);
  });
});

/** Each cycle the edges make, written `a → b → a`. */
function cyclesOf(nodes: string[], next: (node: string) => string[]): string[] {
  const cycles: string[] = [];
  const state = new Map<string, 'open' | 'done'>();
  const visit = (node: string, path: string[]) => {
    if (state.get(node) === 'done') return;
    if (state.get(node) === 'open') {
      cycles.push([...path.slice(path.indexOf(node)), node].join(' → '));
      return;
    }
    state.set(node, 'open');
    for (const target of next(node)) visit(target, [...path, node]);
    state.set(node, 'done');
  };
  nodes.forEach((node) => visit(node, []));
  return cycles;
}
