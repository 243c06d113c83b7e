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
  /** Makes the next API requests fail: answered 503, or their connection dropped. */
  armFaults(faults: { unavailable?: number; drop?: number }): Promise<void>;
  /** The API requests since the last call, oldest first. */
  takeLog(): Promise<Array<{ method: string; path: string }>>;
  /** Ends the service and deletes its data. */
  stop(): Promise<void>;
}

export async function startToursService(extraArguments: string[] = []): Promise<RunningService> {
  const data = mkdtempSync(join(tmpdir(), 'orivex-tours-'));
  const child: ChildProcessWithoutNullStreams = spawn(TOURS_BINARY, ['--data', data, '--port', '0', '--test-faults', ...extraArguments]);
  const firstLine = await new Promise<string>((resolveLine, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', (line) => resolveLine(line.trim()));
    child.once('exit', (code) => reject(new Error(`orivex-tours ended with ${code} before it printed its address`)));
  });
  const server = firstLine;
  return {
    server,
    async armFaults(faults) {
      const response = await fetch(`${server}/api/v1/_test/faults`, { method: 'POST', body: JSON.stringify(faults) });
      if (!response.ok) throw new Error(`the fault switch answered ${response.status}`);
    },
    async takeLog() {
      const response = await fetch(`${server}/api/v1/_test/log`);
      return ((await response.json()) as { requests: Array<{ method: string; path: string }> }).requests;
    },
    async stop() {
      const ended = new Promise((done) => child.once('exit', done));
      // Ended at once: a graceful stop would wait for idle kept-alive connections to time out.
      child.kill('SIGKILL');
      await ended;
      rmSync(data, { recursive: true, force: true });
    },
  };
}
