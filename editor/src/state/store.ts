// A small observable record: readers take snapshots, writers merge patches, and listeners hear about
// every change that actually changed a field.

export class Store<T extends object> {
  private value: T;
  private readonly listeners = new Set<() => void>();

  constructor(initial: T) {
    this.value = initial;
  }

  get = (): T => this.value;

  /** Merges the patch; answers true (and notifies) when a field got another value. */
  set(patch: Partial<T>): boolean {
    const changed = (Object.keys(patch) as Array<keyof T>).some((key) => !Object.is(this.value[key], patch[key]));
    if (!changed) return false;
    this.value = { ...this.value, ...patch };
    this.listeners.forEach((listener) => listener());
    return true;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
}
