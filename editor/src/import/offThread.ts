// Runs picture tasks (decoding, drawing JPEGs) in the picture worker where the engine can decode there
// (createImageBitmap), so a large panorama does not stall the page.

import type { PictureTask } from './pictureTasks.ts';

type Waiting = { resolve: (answer: unknown) => void; reject: (error: Error) => void };

let worker: Worker | null | undefined;
let enabled = true;
let nextId = 0;
const waiting = new Map<number, Waiting>();

function failAll(message: string): void {
  for (const { reject } of waiting.values()) reject(new Error(message));
  waiting.clear();
}

function engineDecodesInWorkers(): boolean {
  return typeof Worker !== 'undefined' && typeof createImageBitmap !== 'undefined';
}

function pictureWorker(): Worker | null {
  if (worker !== undefined) return worker;
  worker = null;
  if (!engineDecodesInWorkers()) return null;
  try {
    const started = new Worker(new URL('./pictureWorker.ts', import.meta.url), { type: 'module' });
    started.onmessage = (event: MessageEvent<{ id: number; answer?: unknown; error?: string }>) => {
      const call = waiting.get(event.data.id);
      if (!call) return;
      waiting.delete(event.data.id);
      if (event.data.error !== undefined) call.reject(new Error(event.data.error));
      else call.resolve(event.data.answer);
    };
    // A worker that cannot start (or dies) hands its work back to the page.
    started.onerror = (event) => {
      event.preventDefault();
      worker = null;
      started.terminate();
      failAll('The picture worker stopped');
    };
    worker = started;
  } catch {
    worker = null;
  }
  return worker;
}

/**
 * Runs the task in the worker; answers null where no worker can do it (the caller then does the work
 * on the page). Rejects with the worker's failure.
 */
export function inWorker<T>(task: PictureTask): Promise<T> | null {
  const target = enabled ? pictureWorker() : null;
  if (!target) return null;
  const id = (nextId += 1);
  return new Promise<T>((resolve, reject) => {
    waiting.set(id, { resolve: resolve as (answer: unknown) => void, reject });
    target.postMessage({ id, task });
  });
}

/** Runs the task in the worker, and on the page where no worker can or where the worker failed. */
export async function offThreadOr<T>(task: PictureTask, onPage: () => Promise<T>): Promise<T> {
  const running = inWorker<T>(task);
  if (!running) return onPage();
  try {
    return await running;
  } catch {
    return onPage();
  }
}
/** Turns the worker off or on (the page then does every task itself); for comparing both ways. */
export function usePictureWorker(on: boolean): void {
  enabled = on;
}
