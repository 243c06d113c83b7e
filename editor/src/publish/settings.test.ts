import { describe, expect, it } from 'vitest';
import { DEFAULT_TOURS_SERVICE, toursServiceAddress } from './settings.ts';

/** A page whose `orivex-tours-service` meta element has the given content (none for null). */
const pageWith = (content: string | null) => ({
  querySelector: (selector: string) =>
    content !== null && selector === 'meta[name="orivex-tours-service"]' ? ({ getAttribute: (name: string) => (name === 'content' ? content : null) } as Element) : null,
});

describe('the tours service of the build', () => {
  it.each<[string, string | null, string]>([
    ['an https address', 'https://tours.school.example', 'https://tours.school.example'],
    ['without its trailing slash', 'https://tours.school.example/', 'https://tours.school.example'],
    ['a loopback service', 'http://127.0.0.1:8090', 'http://127.0.0.1:8090'],
    ['the default when the build left the placeholder', '%VITE_ORIVEX_TOURS_SERVICE%', DEFAULT_TOURS_SERVICE],
    ['the default for another kind of address', 'javascript:alert(1)', DEFAULT_TOURS_SERVICE],
    ['the default when empty', '', DEFAULT_TOURS_SERVICE],
    ['the default without the setting', null, DEFAULT_TOURS_SERVICE],
  ])('%s', (_case, content, expected) => {
    expect(toursServiceAddress(pageWith(content))).toBe(expected);
  });
});
