// Sending a tour to the hosted tours service: limits first, then only the contents the service lacks,
// then one publication of the whole list.

import type { PublishProgress } from './progress.ts';
import { readMissing, readTourInformation } from './answers.ts';
import { PublishError, publishingRequest } from './request.ts';
import { sha256OfBlob } from './sha256.ts';

/** One file of a publication; its bytes are read only when needed, and may be read twice. */
export interface PublishFile {
  /** Where the tour serves it: "index.html" or "assets/<file name>". */
  path: string;
  /** The asset's name for assets, shown in messages. */
  name?: string;
  read(): Promise<Blob>;
}

export interface ServiceLimits {
  maxFileBytes: number;
  maxTourBytes: number;
}

/** What a publication needs of the publication record. */
export interface UploadTarget {
  server: string;
  tourId: string;
  ownerKey: string;
}

export interface TourInformation {
  url?: string;
  status?: string;
  updatedAt?: string;
  [field: string]: unknown;
}

export interface FileRecord {
  path: string;
  sha256: string;
  size: number;
}

export interface UploadOptions {
  onProgress?: (progress: PublishProgress) => void;
  /** Waits before the second and third try of a blob upload. */
  retryDelaysMs?: readonly number[];
}

export const BLOB_RETRY_DELAYS_MS: readonly number[] = [1000, 4000];

/** Whole megabytes, at least 1, as the limit messages show sizes. */
export function wholeMegabytes(bytes: number): string {
  return `${Math.max(1, Math.round(bytes / 1048576))} MB`;
}

function displayName(file: PublishFile): string {
  if (file.path.startsWith('assets/') && file.name) return file.name;
  return file.path.split('/').pop() ?? file.path;
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Whether a failure may pass by itself: no connection, or the service's own trouble. */
function isPassing(error: unknown): boolean {
  return error instanceof PublishError && (error.code === 'offline' || error.status >= 500);
}

async function withRetries<T>(attempt: () => Promise<T>, delays: readonly number[]): Promise<T> {
  for (let tried = 0; ; tried += 1) {
    try {
      return await attempt();
    } catch (error) {
      if (tried >= delays.length || !isPassing(error)) throw error;
      await wait(delays[tried]);
    }
  }
}

/** Hashes every file and refuses a tour over the service's limits before anything is sent. */
async function recordFiles(files: PublishFile[], limits: ServiceLimits, onProgress: (p: PublishProgress) => void): Promise<FileRecord[]> {
  const records: FileRecord[] = [];
  for (const [index, file] of files.entries()) {
    onProgress({ stage: 'checking', done: index + 1, total: files.length });
    const blob = await file.read();
    if (blob.size > limits.maxFileBytes) {
      throw new PublishError(
        `"${displayName(file)}" is ${wholeMegabytes(blob.size)}. One file can be at most ${wholeMegabytes(limits.maxFileBytes)} for now. Try a shorter or smaller video.`,
        'file_too_large',
      );
    }
    records.push({ path: file.path, sha256: await sha256OfBlob(blob), size: blob.size });
  }
  const total = records.reduce((sum, record) => sum + record.size, 0);
  if (total > limits.maxTourBytes) {
    throw new PublishError(
      `This tour is ${wholeMegabytes(total)}. A published tour can be at most ${wholeMegabytes(limits.maxTourBytes)} for now.`,
      'tour_too_large',
    );
  }
  return records;
}

/** Uploads what the service lacks and publishes the whole list; answers the tour information. */
export async function uploadTour(
  target: UploadTarget,
  title: string,
  files: PublishFile[],
  limits: ServiceLimits,
  options: UploadOptions = {},
): Promise<TourInformation> {
  const onProgress = options.onProgress ?? (() => {});
  const delays = options.retryDelaysMs ?? BLOB_RETRY_DELAYS_MS;
  const tourPath = `/tours/${encodeURIComponent(target.tourId)}`;
  const records = await recordFiles(files, limits, onProgress);

  const missing = await publishingRequest(target.server, 'POST', `${tourPath}/check`, {
    ownerKey: target.ownerKey,
    json: { files: records },
    read: readMissing,
  });
  const lacking = new Set(missing);
  const toSend: number[] = [];
  for (const [index, record] of records.entries()) {
    if (lacking.delete(record.sha256)) toSend.push(index);
  }
  const totalBytes = toSend.reduce((sum, index) => sum + records[index].size, 0);
  let sentBytes = 0;
  onProgress({ stage: 'uploading', done: 0, total: totalBytes });
  for (const index of toSend) {
    const record = records[index];
    await withRetries(async () => {
      const bytes = await files[index].read();
      await publishingRequest(target.server, 'PUT', `${tourPath}/blobs/${record.sha256}`, { ownerKey: target.ownerKey, bytes });
    }, delays);
    sentBytes += record.size;
    onProgress({ stage: 'uploading', done: sentBytes, total: totalBytes });
  }

  onProgress({ stage: 'finishing' });
  return publishingRequest(target.server, 'POST', `${tourPath}/publish`, {
    ownerKey: target.ownerKey,
    json: { title, files: records },
    read: readTourInformation,
  });
}
