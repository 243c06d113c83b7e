import { describe, expect, it } from 'vitest';
import { EditorSession } from './session.ts';
import { fakeHost, MemoryStorage } from './testHost.ts';
import { AI_KEY_SERVICE } from './secrets.ts';
import { readAssistantKey, storeAssistantKey } from './assistantKey.ts';

describe('assistant key', () => {
  it('goes to the credential store under the document id, never into the document, and the checks see it', async () => {
    const host = fakeHost();
    const session = new EditorSession({ host, storage: new MemoryStorage(), exitDelayMs: 0 });
    const id = session.getState().document.id;
    session.commit({ ...session.getState().document, aiBot: { ...session.getState().document.aiBot, enabled: true } });
    const missingKey = session.settings.validate().length;
    await storeAssistantKey(session, '  sk-test-1  ');
    expect(host.secrets.get(`${AI_KEY_SERVICE}|${id}`)).toBe('sk-test-1');
    expect(JSON.stringify(session.getState().document)).not.toContain('sk-test-1');
    expect(await readAssistantKey(session)).toBe('sk-test-1');
    expect(session.settings.validate().length).toBeLessThan(missingKey);
    expect(session.getState().status).toBe('Saved the API key in the system credential store');

    await storeAssistantKey(session, '');
    expect(await readAssistantKey(session)).toBeFalsy();
    expect(session.getState().status).toBe('Removed the API key');
    session.dispose();
  });
});
