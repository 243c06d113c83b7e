import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { hostBridge } from '../host/bridge.ts';
import { EditorSession } from './session/session.ts';
import { SessionContext } from './shared/hooks.ts';
import { Workspace } from './ui/Workspace.tsx';
import { StartGate } from './ui/StartGate.tsx';
import { initialTheme } from './shared/preferences.ts';
import { importPanoramas } from './import/pipeline.ts';
import { decodePicture } from './import/pictures.ts';
import { makePanoramaVariants, makeSceneThumbnails } from './import/prepare.ts';
import { usePictureWorker } from './import/offThread.ts';
import { drawBothWays, workerDrawsExactly } from './import/drawPicture.ts';
import './styles.css';

function safeLocalStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

document.documentElement.dataset.theme = initialTheme();
const session = new EditorSession({ host: hostBridge(), storage: safeLocalStorage() });
// Automation hooks: end-to-end tests drive the session and the 360° import without a native file chooser.
Object.assign(window, {
  __orivexEditor: session,
  __orivexImportPanoramas: (files: File[], areaId?: string) => importPanoramas(session, files, areaId),
  // Picture decoding and drawing with the worker on or off (for checking that both make the same
  // results), and the export's picture steps (for timing them).
  __orivexPictureWork: { decodePicture, usePictureWorker, makePanoramaVariants, makeSceneThumbnails, drawBothWays, workerDrawsExactly },
});

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <SessionContext.Provider value={session}>
      <StartGate>
        <Workspace />
      </StartGate>
    </SessionContext.Provider>
  </StrictMode>,
);

void session.files.start().finally(() => {
  document.documentElement.dataset.editorReady = 'true';
});
void session.updates?.check();
