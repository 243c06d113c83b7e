// Settings of the build that publishing uses: the tours service it publishes to and the chat address
// the share area opens. The service's address is the page's `orivex-tours-service` meta element,
// written at build time from VITE_ORIVEX_TOURS_SERVICE (editor/.env, or the build's environment).

export const DEFAULT_TOURS_SERVICE = 'https://tours.orivexstudio.com';
/** WhatsApp's click-to-chat address; the message goes into its `text` query key. */
export const WHATSAPP_CHAT_ADDRESS = 'https://wa.me/';

/** The tours service address of this build: the page's setting when it is an http(s) address, else the default. */
export function toursServiceAddress(page: Pick<Document, 'querySelector'> | null = globalThis.document ?? null): string {
  const configured = page?.querySelector('meta[name="orivex-tours-service"]')?.getAttribute('content')?.trim() ?? '';
  try {
    const url = new URL(configured);
    if (url.protocol === 'https:' || url.protocol === 'http:') return configured.replace(/\/+$/, '');
  } catch {
    // Not an address: the default stands.
  }
  return DEFAULT_TOURS_SERVICE;
}
