import { defineConfig } from 'vitest/config';

// The files that drive the real studio window (Xvfb + WebKitWebDriver); every other file drives
// headless Chromium. The two sets run as two projects, which `make test` runs side by side: each file
// picks its own displays, ports and profiles.
const WINDOW_FILES = ['e2e/author-road.e2e.ts', 'e2e/desktop_*.e2e.ts', 'e2e/editor-desktop*.e2e.ts'];

// End-to-end tests drive real browsers and the real executable: within a project, one file at a time.
export default defineConfig({
  test: {
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 180_000,
    passWithNoTests: true,
    // The packages these tests serve carry the built player bundle: build it first when missing or stale.
    globalSetup: ['player/buildForTests.ts'],
    projects: [
      { extends: true, test: { name: 'window', include: WINDOW_FILES } },
      { extends: true, test: { name: 'chromium', include: ['e2e/**/*.e2e.ts'], exclude: WINDOW_FILES } },
    ],
  },
});
