// The service's answers, taken only with the types the editor relies on: a service that answers
// something else (a mistaken or a hostile one) fails the request instead of reaching the page.

import type { ServiceLimits, TourInformation } from './upload.ts';

/** Reads an answer's parsed JSON; null when it is not of the expected shape. */
export type AnswerReader<T> = (answer: unknown, server: string) => T | null;

export interface StatusAnswer {
  publishing: boolean;
  message: string | null;
  limits: ServiceLimits | null;
}

export interface CreatedTour {
  tourId: string;
  slug: string;
  url: string;
  ownerKey: string;
}

const TOUR_ID = /^[a-z0-9]{1,64}$/;
const SLUG = /^[a-z0-9](?:[a-z0-9-]{0,62}[a-z0-9])?$/;
const OWNER_KEY = /^[A-Za-z0-9_-]{16,256}$/;
const SHA256 = /^[0-9a-f]{64}$/;
const TOUR_STATUSES = new Set(['unpublished', 'live', 'offline', 'removed']);
const MAX_TEXT_LENGTH = 2000;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isText(value: unknown): value is string {
  return typeof value === 'string' && value.length <= MAX_TEXT_LENGTH;
}

function isByteCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value > 0;
}

/**
 * Where each service (by its origin) said in its status that it serves tours: a base address or a
 * host pattern with `{slug}` (one origin per tour).
 */
const toursAddresses = new Map<string, string>();

function originOf(address: string): string | null {
  try {
    return new URL(address).origin;
  } catch {
    return null;
  }
}

/** Whether `origin` is one the tours address `address` gives tours. */
function isToursOrigin(origin: string, address: string): boolean {
  const match = /^(https?):\/\/([^/?#@\s]+)\/?$/.exec(address);
  if (!match) return false;
  const [, scheme, host] = match;
  const pattern = host
    .toLowerCase()
    .split('{slug}')
    .map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'))
    .join('[a-z0-9](?:[a-z0-9-]*[a-z0-9])?');
  return new RegExp(`^${scheme}://${pattern}$`).test(origin);
}

/**
 * A tour address the service gave: http(s) under the service's own origin or under the tours address
 * its status declared, else null.
 */
export function tourUrlOf(url: unknown, server: string): string | null {
  if (!isText(url)) return null;
  try {
    const parsed = new URL(url);
    const service = originOf(server);
    if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') return null;
    if (parsed.username || parsed.password || service === null) return null;
    const declared = toursAddresses.get(service);
    if (parsed.origin !== service && !(declared !== undefined && isToursOrigin(parsed.origin, declared))) return null;
    return parsed.href;
  } catch {
    return null;
  }
}

export const readStatus: AnswerReader<StatusAnswer> = (answer, server) => {
  if (!isRecord(answer) || typeof answer.publishing !== 'boolean') return null;
  const service = originOf(server);
  if (answer.toursUrl !== undefined) {
    if (!isText(answer.toursUrl) || !/^https?:\/\//.test(answer.toursUrl) || service === null) return null;
    toursAddresses.set(service, answer.toursUrl);
  } else if (service !== null) {
    toursAddresses.delete(service);
  }
  const message = answer.message === undefined ? null : isText(answer.message) ? answer.message : undefined;
  if (message === undefined) return null;
  let limits: ServiceLimits | null = null;
  if (isRecord(answer.limits)) {
    const { maxFileBytes, maxTourBytes } = answer.limits;
    if (!isByteCount(maxFileBytes) || !isByteCount(maxTourBytes)) return null;
    limits = { maxFileBytes, maxTourBytes };
  }
  return { publishing: answer.publishing, message, limits };
};

export const readCreatedTour: AnswerReader<CreatedTour> = (answer, server) => {
  if (!isRecord(answer)) return null;
  const { tourId, slug, ownerKey } = answer;
  const url = tourUrlOf(answer.url, server);
  if (typeof tourId !== 'string' || !TOUR_ID.test(tourId)) return null;
  if (typeof slug !== 'string' || !SLUG.test(slug)) return null;
  if (typeof ownerKey !== 'string' || !OWNER_KEY.test(ownerKey) || url === null) return null;
  return { tourId, slug, url, ownerKey };
};

export const readTourInformation: AnswerReader<TourInformation> = (answer, server) => {
  if (!isRecord(answer)) return null;
  const information: TourInformation = {};
  if (answer.url !== undefined) {
    const url = tourUrlOf(answer.url, server);
    if (url === null) return null;
    information.url = url;
  }
  for (const field of ['status', 'updatedAt', 'title', 'slug', 'tourId'] as const) {
    if (answer[field] === undefined) continue;
    if (!isText(answer[field])) return null;
    information[field] = answer[field];
  }
  if (information.status !== undefined && !TOUR_STATUSES.has(information.status)) return null;
  return information;
};

export const readMissing: AnswerReader<string[]> = (answer) => {
  if (!isRecord(answer) || !Array.isArray(answer.missing)) return null;
  return answer.missing.every((hash) => typeof hash === 'string' && SHA256.test(hash)) ? (answer.missing as string[]) : null;
};
