import type { OrivexHostBridge } from '../../host/bridge.ts';

/** Opens an address outside the editor: the host's default-browser command, else a new browsing context. */
export async function openExternal(host: OrivexHostBridge | null, url: string): Promise<void> {
  if (host) {
    await host.invoke('open_in_browser', { url });
    return;
  }
  window.open(url, '_blank', 'noopener');
}
