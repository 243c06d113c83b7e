// Starts the real tours service executable on loopback for the publishing tests.

import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

export const TOURS_BINARY = process.env.ORIVEX_TOURS_BINARY ?? resolve(import.meta.dirname, '../../../build/orivex-tours');
export const toursBinaryBuilt = existsSync(TOURS_BINARY);

export interface RunningService {
  server: string;
  /** The service's data folder (for the operator's command line, e.g. `--remove-tour`). */
  data: string;
  /** Makes the next API requests fail: answered 503, or their connection dropped. */
  armFaults(faults: { unavailable?: number; drop?: number }): Promise<void>;
  /** The API requests since the last call, oldest first. */
  takeLog(): Promise<Array<{ method: string; path: string }>>;
  /** Ends the process at once, as a crash or a lost server would (the data stays). */
  kill(): Promise<void>;
  /** Starts the service again at the same address with the same data. */
  restart(): Promise<void>;
  /** Ends the service and deletes its data. */
  stop(): Promise<void>;
}

interface Process {
  child: ChildProcessWithoutNullStreams;
  address: string;
}

async function spawnService(data: string, port: number, extraArguments: string[]): Promise<Process> {
  const child = spawn(TOURS_BINARY, ['--data', data, '--port', String(port), '--test-faults', ...extraArguments]);
  const address = await new Promise<string>((resolveLine, reject) => {
    createInterface({ input: child.stdout }).once('line', (line) => resolveLine(line.trim()));
    child.once('exit', (code) => reject(new Error(`orivex-tours ended with ${code} before it printed its address`)));
  });
  return { child, address };
}

async function kill(process: Process | null): Promise<void> {
  if (!process || process.child.exitCode !== null || process.child.signalCode !== null) return;
  const ended = new Promise((done) => process.child.once('exit', done));
  process.child.kill('SIGKILL');
  await ended;
}

export async function startToursService(extraArguments: string[] = []): Promise<RunningService> {
  const data = mkdtempSync(join(tmpdir(), 'orivex-tours-'));
  let running: Process | null = await spawnService(data, 0, extraArguments);
  const server = running.address;
  const port = Number(new URL(server).port);
  return {
    server,
    data,
    async armFaults(faults) {
      const response = await fetch(`${server}/api/v1/_test/faults`, { method: 'POST', body: JSON.stringify(faults) });
      if (!response.ok) throw new Error(`the fault switch answered ${response.status}`);
    },
    async takeLog() {
      const response = await fetch(`${server}/api/v1/_test/log`);
      return ((await response.json()) as { requests: Array<{ method: string; path: string }> }).requests;
    },
    async kill() {
      await kill(running);
      running = null;
    },
    async restart() {
      await kill(running);
      running = await spawnService(data, port, extraArguments);
    },
    async stop() {
      // Ended at once: a graceful stop would wait for idle kept-alive connections to time out.
      await kill(running);
      running = null;
      rmSync(data, { recursive: true, force: true });
    },
  };
}
