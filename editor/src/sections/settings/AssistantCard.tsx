import { useEffect, useState } from 'react';
import { KeyRound } from 'lucide-react';
import type { TourDocument } from '../../model.ts';
import { setAiBotFields } from '../../operations/settings.ts';
import { readAssistantKey, storeAssistantKey } from '../../session/assistantKey.ts';
import { useSession, useUi } from '../../shared/hooks.ts';
import { Card, TextField, Toggle } from './fields.tsx';

const VOICES = ['Puck', 'Charon', 'Kore', 'Fenrir', 'Aoede', 'Leda', 'Orus', 'Zephyr'];

/** The AI voice assistant; its access key goes to the system's credential store, never into the project. */
export function AssistantCard({ document }: { document: TourDocument }) {
  const session = useSession();
  const revision = useUi((ui) => ui.outsideRevision);
  const [hasKey, setHasKey] = useState(false);
  const [typed, setTyped] = useState('');
  useEffect(() => {
    let live = true;
    void readAssistantKey(session).then((key) => live && setHasKey(Boolean(key)));
    return () => {
      live = false;
    };
  }, [session, document.id, revision]);
  const bot = document.aiBot;
  const set = (changes: Parameters<typeof setAiBotFields>[1]) => session.apply(setAiBotFields(document, changes));
  const saveKey = async (key: string) => {
    await storeAssistantKey(session, key);
    setTyped('');
  };
  return (
    <Card title="AI voice assistant">
      <Toggle label="Include the voice assistant" hint="Visitors can talk to it from the exported tour." checked={bot.enabled} onChange={(v) => set({ enabled: v })} />
      <div className="field">
        <span>API key</span>
        <div className="inline-row">
          <input
            type="password"
            autoComplete="off"
            value={typed}
            placeholder={hasKey ? 'Stored in the system credential store' : 'Paste the access key'}
            aria-label="API key"
            onChange={(e) => setTyped(e.target.value)}
          />
          <button type="button" className="btn btn-small" disabled={!typed.trim()} onClick={() => void saveKey(typed)}>
            <KeyRound size={14} /> Save key
          </button>
          {hasKey && (
            <button type="button" className="btn btn-small" onClick={() => void saveKey('')}>
              Remove
            </button>
          )}
        </div>
        <span className="muted small">{hasKey ? 'A key is stored for this project. It is never written into the project file.' : 'The key is kept in the system credential store, never in the project file.'}</span>
      </div>
      <TextField label="Instructions" multiline value={bot.systemPrompt} onChange={(v) => set({ systemPrompt: v })} />
      <TextField label="Model" value={bot.model} onChange={(v) => set({ model: v })} />
      <label className="field">
        <span>Voice</span>
        <select value={bot.voiceName} onChange={(e) => set({ voiceName: e.target.value })}>
          {(VOICES.includes(bot.voiceName) ? VOICES : [bot.voiceName, ...VOICES]).map((v) => (
            <option key={v} value={v}>
              {v}
            </option>
          ))}
        </select>
      </label>
    </Card>
  );
}
