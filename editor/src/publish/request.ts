// Requests to the hosted tours service and the one shape their failures take.

import type { AnswerReader } from './answers.ts';

export const OFFLINE_MESSAGE = "Can't reach the publishing service. Check your internet connection and try again.";
export const BAD_ANSWER_MESSAGE = 'The publishing service gave an answer this editor does not understand.';
/** The largest answer read: the list of missing files of the largest tour fits well within it. */
export const MAX_ANSWER_BYTES = 4 * 1024 * 1024;

export class PublishError extends Error {
  constructor(
    message: string,
    readonly code: string,
    /** The HTTP status, 0 when there was no answer. */
    readonly status = 0,
  ) {
    super(message);
    this.name = 'PublishError';
  }
}

export interface PublishingRequestOptions<T = unknown> {
  /** Takes the answer only with the shape the caller relies on; any other answer fails the request. */
  read?: AnswerReader<T>;
  /** Sent as the bearer credential. */
  ownerKey?: string;
  /** Sent as a JSON body. */
  json?: unknown;
  /** Sent as the raw bytes of a file. */
  bytes?: Blob;
}

/** The API address of a service whose base address is given (a trailing "/" is allowed). */
export function apiAddress(server: string, path: string): string {
  return `${server.replace(/\/+$/, '')}/api/v1${path}`;
}

/**
 * Sends one request to the service and answers its parsed JSON (null for an empty or non-JSON 2xx
 * answer), as `options.read` takes it when given. No answer at all, or an answer cut off, fails with
 * the code "offline"; any other status than 2xx fails with the service's own message and code when it
 * gave them; an answer larger than MAX_ANSWER_BYTES or not of the shape `read` expects fails with the
 * code "bad_answer".
 */
export async function publishingRequest<T = unknown>(
  server: string,
  method: string,
  path: string,
  options: PublishingRequestOptions<T> = {},
): Promise<T> {
  const headers: Record<string, string> = {};
  let body: BodyInit | undefined;
  if (options.ownerKey !== undefined) headers.Authorization = `Bearer ${options.ownerKey}`;
  if (options.json !== undefined) {
    headers['Content-Type'] = 'application/json';
    body = JSON.stringify(options.json);
  } else if (options.bytes !== undefined) {
    headers['Content-Type'] = 'application/octet-stream';
    body = options.bytes;
  }
  let status: number;
  let text: string | null;
  try {
    const response = await fetch(apiAddress(server, path), { method, headers, body });
    status = response.status;
    text = await readCapped(response, MAX_ANSWER_BYTES);
  } catch {
    throw new PublishError(OFFLINE_MESSAGE, 'offline');
  }
  if (text === null) throw new PublishError(BAD_ANSWER_MESSAGE, 'bad_answer', status);
  const parsed = parseJson(text);
  if (status < 200 || status > 299) {
    const answer = isRecord(parsed) ? parsed : {};
    const message = typeof answer.error === 'string' && answer.error ? answer.error : `The publishing service answered ${status}.`;
    const code = typeof answer.code === 'string' && answer.code ? answer.code : 'http_error';
    throw new PublishError(message, code, status);
  }
  if (!options.read) return parsed as T;
  const taken = options.read(parsed, server);
  if (taken === null) throw new PublishError(BAD_ANSWER_MESSAGE, 'bad_answer', status);
  return taken;
}

/** The answer's text, or null when it is larger than `limit` bytes (it is then not read further). */
async function readCapped(response: Response, limit: number): Promise<string | null> {
  const declared = Number(response.headers.get('Content-Length') ?? '0');
  if (declared > limit) {
    await response.body?.cancel();
    return null;
  }
  if (!response.body) return '';
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let total = 0;
  for (let part = await reader.read(); !part.done; part = await reader.read()) {
    total += part.value.byteLength;
    if (total > limit) {
      await reader.cancel();
      return null;
    }
    chunks.push(part.value);
  }
  const bytes = new Uint8Array(total);
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.byteLength;
  }
  return new TextDecoder().decode(bytes);
}

function parseJson(text: string): unknown {
  try {
    return text ? JSON.parse(text) : null;
  } catch {
    return null;
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
