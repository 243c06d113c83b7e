import { defineConfig } from 'vitest/config';

// End-to-end tests drive real browsers and the real executable: run them one file at a time.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 180_000,
    passWithNoTests: true,
    // The packages these tests serve carry the built player bundle: build it first when missing or stale.
    globalSetup: ['player/buildForTests.ts'],
  },
});
