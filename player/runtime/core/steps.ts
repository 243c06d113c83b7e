// Running several independent steps so that one failing step never keeps the others from running: a
// scene's clean-up, a frame's stages. Failures are told on the console; a step that fails again and
// again (every frame) is told only the first time.

export type ReportFailure = (step: object, error: unknown) => void;

/** Tells the console of each step's first failure only. */
export function createFailureReport(): ReportFailure {
  const told = new WeakSet<object>();
  return (step, error) => {
    if (told.has(step)) return;
    told.add(step);
    console.error(error);
  };
}

/** Runs a step; a failure is reported and gives undefined. */
export function attempt<T>(step: () => T, report: ReportFailure): T | undefined {
  try {
    return step();
  } catch (error) {
    report(step, error);
    return undefined;
  }
}

/** Runs every step in order, each even when an earlier one threw. */
export function runEach(steps: Iterable<() => unknown>, report: ReportFailure = createFailureReport()): void {
  for (const step of steps) attempt(step, report);
}
