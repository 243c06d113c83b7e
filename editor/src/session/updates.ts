// The update installer as the workspace uses it: one silent check at start, and download, install and
// restart when the author asks.

import type { OrivexHostBridge } from '../../host/bridge.ts';
import type { Store } from '../state/store.ts';
import type { UiSlice } from '../state/uiSlice.ts';
import { failureMessage } from '../platform/failures.ts';

export class Updates {
  constructor(
    private readonly host: OrivexHostBridge,
    private readonly ui: Store<UiSlice>,
    private readonly report: (message: string) => void,
  ) {}

  /** Asks the update installer; silent on any failure. */
  check = async (): Promise<void> => {
    try {
      const update = await this.host.updater.check();
      if (update && update.version) this.ui.set({ update });
    } catch {
      // Offline or no feed: nothing is shown.
    }
  };

  install = async (): Promise<void> => {
    const { update, installingUpdate } = this.ui.get();
    if (!update || installingUpdate) return;
    this.ui.set({ installingUpdate: true });
    this.report('Downloading update...');
    try {
      await this.host.updater.downloadAndInstall();
      await this.host.process.restart();
    } catch (error) {
      // The host rejects with its reason as plain text: it follows the lead-in.
      const hostReason = typeof error === 'string' ? error.trim() : '';
      this.report(hostReason ? `Update failed: ${hostReason}` : failureMessage(error, 'Update failed'));
      this.ui.set({ installingUpdate: false });
    }
  };
}
