// Requests to the hosted tours service and the one shape their failures take.

export const OFFLINE_MESSAGE = "Can't reach the publishing service. Check your internet connection and try again.";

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

export interface PublishingRequestOptions {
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
 * answer). No answer at all, or an answer cut off, fails with the code "offline"; any other status
 * than 2xx fails with the service's own message and code when it gave them.
 */
export async function publishingRequest<T = unknown>(
  server: string,
  method: string,
  path: string,
  options: PublishingRequestOptions = {},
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
  let text: string;
  try {
    const response = await fetch(apiAddress(server, path), { method, headers, body });
    status = response.status;
    text = await response.text();
  } catch {
    throw new PublishError(OFFLINE_MESSAGE, 'offline');
  }
  const parsed = parseJson(text);
  if (status < 200 || status > 299) {
    const answer = isRecord(parsed) ? parsed : {};
    const message = typeof answer.error === 'string' && answer.error ? answer.error : `The publishing service answered ${status}.`;
    const code = typeof answer.code === 'string' && answer.code ? answer.code : 'http_error';
    throw new PublishError(message, code, status);
  }
  return parsed as T;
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
