import { defineConfig } from 'vitest/config';

// Unit tests stand next to the code they test; end-to-end tests have their own config.
export default defineConfig({
  test: {
    include: ['{document,player,editor,scripts}/**/*.test.{ts,tsx}'],
    exclude: ['**/node_modules/**', '**/dist/**', 'e2e/**'],
    passWithNoTests: true,
    // The limit only catches a hang: in make test the unit tests share two cores with four other lanes,
    // and a test that starts the tours service or builds a player page may wait seconds for its turn.
    testTimeout: 30_000,
    hookTimeout: 30_000,
    // The generator's tests import the built player bundle: build it first when it is missing or stale.
    globalSetup: ['player/buildForTests.ts'],
  },
});
