import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { hostBridge } from '../host/bridge.ts';
import { EditorSession } from './session/session.ts';
import { SessionContext } from './ui/context.ts';
import { Workspace } from './ui/Workspace.tsx';
import { initialTheme } from './ui/preferences.ts';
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
(window as unknown as { __orivexEditor?: EditorSession }).__orivexEditor = session;

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <SessionContext.Provider value={session}>
      <Workspace />
    </SessionContext.Provider>
  </StrictMode>,
);

void session.start().finally(() => {
  document.documentElement.dataset.editorReady = 'true';
});
void session.checkForUpdate();
