import { DEFAULT_PROJECT_NAME } from '../constants.ts';

/** "Untitled VR Tour", or with the smallest number from 2 upwards that no managed project uses. */
export function suggestProjectName(existingNames: readonly string[]): string {
  const taken = new Set(existingNames);
  if (!taken.has(DEFAULT_PROJECT_NAME)) return DEFAULT_PROJECT_NAME;
  for (let n = 2; ; n += 1) {
    const candidate = `${DEFAULT_PROJECT_NAME} ${n}`;
    if (!taken.has(candidate)) return candidate;
  }
}
