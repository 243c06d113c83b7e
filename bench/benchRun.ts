// How a bench runs. BENCH_SMOKE=1 asks for a smoke run: the same code paths once on tiny inputs, to show
// that a bench still completes and prints its figures (which then say nothing about speed). BENCH_OUT
// moves the folder the benches write their work and results to (default bench/out).

import { resolve } from 'node:path';

const smokeRun = process.env.BENCH_SMOKE === '1';

/** The full-size value, or the tiny one in a smoke run. */
export function sized<T>(full: T, tiny: T): T {
  return smokeRun ? tiny : full;
}

export const benchOut = resolve(process.env.BENCH_OUT ?? resolve(import.meta.dirname, 'out'));

/** The middle value (the mean of the two middle ones for an even count). */
export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}
