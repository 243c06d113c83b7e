// Test set-up: the generator's tests and the end-to-end tests import the built player bundle
// (player/dist). Builds it before the tests when it is missing or older than any of its sources, so a
// fresh clone's `npx vitest run` works without a separate build step.

import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '..');
const bundle = join(root, 'player', 'dist', 'playerAssets.js');
/** What the bundle is made of: the runtime and what it imports, and the build script. */
const SOURCES = ['player/runtime', 'player/present', 'document', 'player/build.ts', 'package-lock.json'];

function newestChange(path: string): number {
  const stats = statSync(path);
  if (!stats.isDirectory()) return stats.mtimeMs;
  let newest = stats.mtimeMs;
  for (const entry of readdirSync(path)) newest = Math.max(newest, newestChange(join(path, entry)));
  return newest;
}

export function playerBundleIsStale(): boolean {
  if (!existsSync(bundle)) return true;
  const built = statSync(bundle).mtimeMs;
  return SOURCES.map((source) => join(root, source)).some((source) => existsSync(source) && newestChange(source) > built);
}

export default function buildPlayerIfStale(): void {
  if (!playerBundleIsStale()) return;
  console.log('Building the player bundle for the tests…');
  execFileSync(process.execPath, ['--import', 'tsx', join(root, 'player', 'build.ts')], { cwd: root, stdio: 'inherit' });
}
