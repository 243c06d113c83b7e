// Address rule for links: only web (http/https with a dotted host), mail and phone addresses survive.
// Used for info-hotspot links, rich-text links, the "explored" button and the contact bar.

const SCHEME_PREFIX = /^[a-z][a-z0-9+.-]*:/i;

/**
 * The normalised address of `text`, or undefined when it is not a safe link. A text without a scheme
 * is read as a web address (`https://` is added). Valid are `http:`/`https:` addresses whose host name
 * contains a dot, and any `mailto:` or `tel:` address.
 */
export function safeLinkUrl(text: unknown): string | undefined {
  if (typeof text !== 'string') return undefined;
  const trimmed = text.trim();
  if (!trimmed) return undefined;
  const candidate = SCHEME_PREFIX.test(trimmed) ? trimmed : `https://${trimmed}`;
  let url: URL;
  try {
    url = new URL(candidate);
  } catch {
    return undefined;
  }
  switch (url.protocol) {
    case 'http:':
    case 'https:':
      return url.hostname.includes('.') ? url.href : undefined;
    case 'mailto:':
    case 'tel:':
      return url.href;
    default:
      return undefined;
  }
}

/** `safeLinkUrl`, counting only web (`http:`/`https:`) results. */
export function safeWebUrl(text: unknown): string | undefined {
  const url = safeLinkUrl(text);
  return url && /^https?:/i.test(url) ? url : undefined;
}

/** The editor's one-line warning under an address that fails the rule. */
export const INVALID_LINK_MESSAGE = 'Use a web address (example.com), an email (mailto:) or a phone number (tel:).';

/** The editor's note when the normalised form differs from what was typed: "Opens " + address. */
export function linkOpensNote(typed: string): string | undefined {
  const url = safeLinkUrl(typed);
  return url && url !== typed.trim() ? `Opens ${url}` : undefined;
}
