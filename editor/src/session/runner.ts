// Long work (save, open, new project, preview, export) runs one piece at a time: while one runs,
// another is refused rather than queued, and the workspace shows it as busy.

export class ExclusiveRunner {
  private running = false;

  constructor(private readonly showBusy: (busy: boolean) => void) {}

  get busy(): boolean {
    return this.running;
  }

  /** Runs the work when nothing else runs and answers its result; answers null when refused. */
  async run<T>(work: () => Promise<T>): Promise<{ value: T } | null> {
    if (this.running) return null;
    this.running = true;
    this.showBusy(true);
    try {
      return { value: await work() };
    } finally {
      this.running = false;
      this.showBusy(false);
    }
  }
}
