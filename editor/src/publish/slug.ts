// Link names of published tours: what the editor proposes and what it accepts.

export const MIN_SLUG_LENGTH = 3;
export const MAX_SLUG_LENGTH = 48;
/** The service adds "-" and a 5-character code to the name the author chooses. */
export const SLUG_CODE_LENGTH = 5;

export const RESERVED_SLUGS: ReadonlySet<string> = new Set([
  'api', 'admin', 'report', '_report', 'assets', 'static', 'www', 'mail', 'help', 'support', 'about', 'login',
  'signin', 'signup', 'account', 'accounts', 'billing', 'pay', 'payment', 'orivex', 'orivexstudio',
  'orivex-studio', 'official', 'security', 'status', 'terms', 'privacy', 'favicon-ico', 'robots-txt',
]);

function cut(slug: string, length: number): string {
  return slug.slice(0, length).replace(/-+$/, '');
}

/** Lowercase ASCII letters and digits in groups joined by "-", accents dropped, at most 48 characters. */
export function normalizeSlug(text: string): string {
  const plain = text
    .normalize('NFKD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  return cut(plain, MAX_SLUG_LENGTH);
}

/** The name to ask the service for: room is left for the code it adds. */
export function publishSlug(text: string): string {
  return cut(normalizeSlug(text), MAX_SLUG_LENGTH - SLUG_CODE_LENGTH - 1);
}

/** Why a link name can't be used, or null when it can. */
export function slugProblem(slug: string): string | null {
  if (slug.length < MIN_SLUG_LENGTH) return `Use at least ${MIN_SLUG_LENGTH} letters or numbers.`;
  if (slug.length > MAX_SLUG_LENGTH) return `Use at most ${MAX_SLUG_LENGTH} characters.`;
  if (!/^[a-z0-9]+(-[a-z0-9]+)*$/.test(slug)) return 'Use only letters, numbers and dashes.';
  if (RESERVED_SLUGS.has(slug)) return 'That name is reserved. Try another.';
  return null;
}
