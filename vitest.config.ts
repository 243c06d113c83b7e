import { defineConfig } from 'vitest/config';

// Unit tests stand next to the code they test; end-to-end tests have their own config.
export default defineConfig({
  test: {
    include: ['{document,player,editor,scripts}/**/*.test.{ts,tsx}'],
    exclude: ['**/node_modules/**', '**/dist/**', 'e2e/**'],
    passWithNoTests: true,
    // The generator's tests import the built player bundle: build it first when it is missing or stale.
    globalSetup: ['player/buildForTests.ts'],
  },
});
