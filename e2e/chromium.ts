// Debian's Chromium, headless with software WebGL, and without the background traffic this machine's
// closed network refuses.
export const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';

export const CHROMIUM_FLAGS = [
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** Waits until the page has drawn `count` more frames (its own animation frames, whatever its clock). */
export function nextFrames(page: import('playwright-core').Page, count = 2): Promise<void> {
  return page.evaluate(
    (frames) =>
      new Promise<void>((done) => {
        const step = (left: number) => (left === 0 ? done() : requestAnimationFrame(() => step(left - 1)));
        step(frames);
      }),
    count,
  );
}

/**
 * Waits until every running CSS transition and finite CSS animation of the page (or of the elements
 * matching `selector`) has ended, then for two frames: what a screenshot should show once things
 * stopped moving, without guessing how long they take. Endless animations (a pulse) are left running.
 */
export async function animationsSettled(page: import('playwright-core').Page, selector?: string): Promise<void> {
  await page.evaluate(async (within) => {
    const roots = within ? [...document.querySelectorAll(within)] : [document];
    const running = roots.flatMap((root) => ('getAnimations' in root ? root.getAnimations({ subtree: true } as GetAnimationsOptions) : document.getAnimations()));
    await Promise.all(running.filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity).map((animation) => animation.finished.catch(() => undefined)));
  }, selector);
  await nextFrames(page);
}

/**
 * Pauses every endless CSS or Web Animation of the page at `ms` into its run: a moment chosen, not
 * waited for. `resumeEndlessAnimations` lets them run on.
 */
export async function seekEndlessAnimations(page: import('playwright-core').Page, ms: number): Promise<void> {
  await page.evaluate((time) => {
    for (const animation of document.getAnimations()) {
      if (animation.effect?.getComputedTiming().endTime !== Infinity) continue;
      animation.pause();
      animation.currentTime = time;
    }
  }, ms);
  await nextFrames(page);
}

export function resumeEndlessAnimations(page: import('playwright-core').Page): Promise<void> {
  return page.evaluate(() => {
    for (const animation of document.getAnimations()) if (animation.playState === 'paused') animation.play();
  });
}

/** Moves the paused page clock on in jumps until the check holds (pictures load in real time meanwhile). */
export async function runUntil(page: import('playwright-core').Page, check: () => Promise<boolean>, what: string, stepMs = 250, maxSteps = 400): Promise<void> {
  for (let i = 0; i < maxSteps; i++) {
    if (await check()) return;
    await page.clock.fastForward(stepMs);
    await new Promise((done) => setTimeout(done, 5));
  }
  throw new Error(`timed out waiting for ${what}`);
}

/**
 * Opens a tour page on a page clock paused at its start (the look hint already seen) and runs the clock
 * on until the first scene is on screen; page errors are logged.
 */
export async function openTourOnPausedClock(
  context: import('playwright-core').BrowserContext,
  url: string,
  viewport?: { width: number; height: number },
): Promise<import('playwright-core').Page> {
  const page = await context.newPage();
  if (viewport) await page.setViewportSize(viewport);
  await page.addInitScript(() => window.localStorage.setItem('vrTourLookHintSeen', '1'));
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.clock.install({ time: 1_000_000 });
  await page.clock.pauseAt(1_001_000);
  await page.goto(url);
  await runUntil(page, () => page.evaluate(() => document.getElementById('loading')?.hidden === true), 'the first scene');
  return page;
}
