// The one publication controller of an editor session, made on first use with this build's service,
// the browser's connection events and the tour's files as an export prepares them.

import type { EditorSession } from '../session/session.ts';
import { offerTextFile } from '../platform/browserFiles.ts';
import { offerToKeepOwnerKey } from './browserOwnerKey.ts';
import { PublishController } from './controller.ts';
import type { ConnectionEvents } from './controller.ts';
import { publishFileList } from './fileList.ts';
import { toursServiceAddress } from './settings.ts';

const controllers = new WeakMap<EditorSession, PublishController>();

/** `navigator.onLine` with the window's online and offline events. */
const browserConnection = (): ConnectionEvents | null =>
  typeof window === 'undefined'
    ? null
    : {
        get online() {
          return navigator.onLine;
        },
        addEventListener: (type, listener) => window.addEventListener(type, listener),
        removeEventListener: (type, listener) => window.removeEventListener(type, listener),
      };

export function publishControllerOf(session: EditorSession): PublishController {
  let controller = controllers.get(session);
  if (!controller) {
    const host = session.host;
    const loadableUrl = host ? (filePath: string) => host.convertFileSrc(filePath) : null;
    controller = new PublishController(session, {
      server: toursServiceAddress(),
      fileList: (document, options, onProgress) => publishFileList(document, options, loadableUrl, onProgress),
      connection: browserConnection(),
      // Without the host the key is forgotten with the page unless the author keeps it.
      onNewOwnerKey: host
        ? undefined
        : (record, ownerKey) =>
            void offerToKeepOwnerKey(
              { dialogs: session.dialogs, credentials: session.credentials, setStatus: (m) => session.setStatus(m), offerFile: (name, text) => offerTextFile(name, text, 'Owner key', 'text/plain', '.txt') },
              record,
              ownerKey,
            ),
    });
    controllers.set(session, controller);
  }
  return controller;
}
