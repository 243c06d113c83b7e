// Publishing a tour of MEGABYTES (default 300) to the tours service on loopback with the editor's
// upload client, against curl sending the same files to the same service in the same run; then a
// re-publication with one changed picture, reporting the bytes sent.
//   npx tsx bench/publish_upload.ts [MEGABYTES]      (default 300; 2 with BENCH_SMOKE=1)
// Needs build/orivex-tours (ORIVEX_TOURS_BINARY overrides) and curl. The files: one page and
// incompressible pictures and videos of 2 to 20 MB. Node's fetch stands in for the web view's.

import { execFile, execFileSync } from 'node:child_process';
import { promisify } from 'node:util';
import { randomBytes } from 'node:crypto';
import { mkdirSync, openAsBlob, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { publishingRequest } from '../editor/src/publish/request.ts';
import { startToursService } from '../editor/src/publish/testService.ts';
import { uploadTour, type PublishFile, type ServiceLimits } from '../editor/src/publish/upload.ts';
import { benchOut, sized } from './benchRun.ts';

const megabytes = Number(process.argv[2] ?? sized(300, 2));
const work = join(benchOut, 'publish');
rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });

const paths: string[] = ['index.html'];
writeFileSync(join(work, 'index.html'), '<!doctype html><title>Bench tour</title>'.repeat(20_000));
let total = 0;
for (let index = 0; total < megabytes * 1048576; index += 1) {
  const size = (2 + ((index * 7) % 19)) * 1048576;
  const name = index % 5 === 4 ? `video-${index}.mp4` : `picture-${index}.jpg`;
  writeFileSync(join(work, name), randomBytes(size));
  paths.push(`assets/${name}`);
  total += size;
}
const onDisk = (path: string) => join(work, path.replace(/^assets\//, ''));
const filesOf = (list: string[]): PublishFile[] => list.map((path) => ({ path, read: () => openAsBlob(onDisk(path)) }));

const service = await startToursService(['--max-file-bytes', String(100 * 1048576), '--max-tour-bytes', String(2048 * 1048576)]);
try {
  const { limits } = await publishingRequest<{ limits: ServiceLimits }>(service.server, 'GET', '/status');
  const newTour = () =>
    publishingRequest<{ tourId: string; ownerKey: string }>(service.server, 'POST', '/tours', {
      json: { title: 'Bench', slug: 'bench', installId: 'no-storage-install', addCode: true },
    });

  // curl: the bytes only, hashes known beforehand (sha256sum is not timed), one request per file.
  const curlTour = await newTour();
  const hashes = paths.map((path) => execFileSync('sha256sum', [onDisk(path)]).toString().slice(0, 64));
  const curlStart = performance.now();
  for (const [index, path] of paths.entries()) {
    // Run without blocking, so that the client's kept-alive connections see the service close them.
    await promisify(execFile)('curl', ['-sf', '-o', '/dev/null', '-X', 'PUT', '-H', `Authorization: Bearer ${curlTour.ownerKey}`,
      '-H', 'Content-Type: application/octet-stream', '--data-binary', `@${onDisk(path)}`,
      `${service.server}/api/v1/tours/${curlTour.tourId}/blobs/${hashes[index]}`]);
  }
  const curlSeconds = (performance.now() - curlStart) / 1000;

  // The client: reads, hashes, checks, uploads and publishes.
  const clientTour = await newTour();
  const target = { server: service.server, ...clientTour };
  await service.takeLog();
  const clientStart = performance.now();
  await uploadTour(target, 'Bench', filesOf(paths), limits);
  const clientSeconds = (performance.now() - clientStart) / 1000;

  // One picture changed: only it should travel.
  const changed = paths.find((path) => path.endsWith('.jpg'))!;
  writeFileSync(onDisk(changed), randomBytes(3 * 1048576));
  await service.takeLog();
  const againStart = performance.now();
  await uploadTour(target, 'Bench', filesOf(paths), limits);
  const againSeconds = (performance.now() - againStart) / 1000;
  const sent = (await service.takeLog()).filter((request) => request.method === 'PUT');
  const sizeByHash = new Map(paths.map((path) => [execFileSync('sha256sum', [onDisk(path)]).toString().slice(0, 64), statSync(onDisk(path)).size]));
  const sentBytes = sent.reduce((sum, request) => sum + (sizeByHash.get(request.path.split('/').pop()!) ?? NaN), 0);

  const mb = (total + statSync(onDisk('index.html')).size) / 1048576;
  console.log(`tour: ${paths.length} files, ${mb.toFixed(0)} MB`);
  console.log(`curl PUT of every file: ${curlSeconds.toFixed(2)} s (${(mb / curlSeconds).toFixed(0)} MB/s)`);
  console.log(`uploadTour (hash, check, upload, publish): ${clientSeconds.toFixed(2)} s (${(mb / clientSeconds).toFixed(0)} MB/s), ${(clientSeconds / curlSeconds).toFixed(2)}x curl`);
  console.log(`republish with one changed picture: ${againSeconds.toFixed(2)} s, ${sent.length} upload(s), ${sentBytes} bytes of files sent`);
} finally {
  await service.stop();
  rmSync(work, { recursive: true, force: true });
}
