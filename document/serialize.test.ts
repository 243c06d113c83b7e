import { describe, expect, it } from 'vitest';
import { createTourDocument, NOT_JSON_MESSAGE, parseTourDocument, serializeTourDocument } from './index.ts';
import type { TourDocument } from './types.ts';

function withSecrets(): TourDocument {
  const d = createTourDocument('Secrets');
  d.assets = [
    { id: 'a', name: 'a.jpg', kind: 'image', relativePath: 'assets/a.jpg', sizeBytes: 3, dataUrl: 'data:image/jpeg;base64,AAA', objectUrl: 'blob:x', filePath: 'C:\\x\\a.jpg' },
  ];
  d.aiBot = { ...d.aiBot, apiKey: 'sk-live-123' };
  d.publish = { server: 'https://tours.example.com', tourId: 't1', ownerKey: 'owner-secret' };
  return d;
}

describe('serializeTourDocument', () => {
  it('writes two-space JSON without memory-only fields or secrets, and leaves the input alone', () => {
    const d = withSecrets();
    const text = serializeTourDocument(d);
    expect(text.startsWith('{\n  "schemaVersion": 1,\n  "id": ')).toBe(true);
    for (const word of ['dataUrl', 'objectUrl', 'filePath', 'sk-live-123', 'owner-secret', 'ownerKey']) expect(text).not.toContain(word);
    const stored = JSON.parse(text);
    expect(stored.aiBot.apiKey).toBe('');
    expect(stored.publish).toEqual({ server: 'https://tours.example.com', tourId: 't1' });
    expect(stored.assets[0]).toEqual({ id: 'a', name: 'a.jpg', kind: 'image', relativePath: 'assets/a.jpg', sizeBytes: 3 });
    expect(d.assets[0].dataUrl).toBeDefined();
    expect(d.aiBot.apiKey).toBe('sk-live-123');
  });

  it('keeps inline data only when asked (the editor without the host)', () => {
    const stored = JSON.parse(serializeTourDocument(withSecrets(), { keepDataUrls: true }));
    expect(stored.assets[0].dataUrl).toBe('data:image/jpeg;base64,AAA');
    expect(stored.assets[0].objectUrl).toBeUndefined();
  });

  it('keeps hostile text intact through a round trip', () => {
    const d = createTourDocument('</script><script>alert("x")</script>\u2028\u2029');
    const parsed = parseTourDocument(serializeTourDocument(d));
    expect(parsed.ok && parsed.document.name).toBe(d.name);
  });
});

describe('parseTourDocument', () => {
  it('reads a saved document and hands found secrets to the caller', () => {
    const text = JSON.stringify({ ...withSecrets() }, null, 2);
    const result = parseTourDocument(text);
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(result.secrets).toEqual({ aiBotApiKey: 'sk-live-123', publishOwnerKey: 'owner-secret' });
    expect(result.document.aiBot.apiKey).toBe('');
    expect(result.document.publish?.ownerKey).toBeUndefined();
    expect(result.document.assets[0].objectUrl).toBeUndefined();
    expect(result.document.assets[0].filePath).toBeUndefined();
    expect(result.document.assets[0].dataUrl).toBe('data:image/jpeg;base64,AAA');
  });

  it.each([
    ['not JSON', '{"scenes": [', NOT_JSON_MESSAGE],
    ['empty', '', NOT_JSON_MESSAGE],
    ['an array', '[]', 'This file is not a tour project: it does not hold a project record.'],
    ['no scenes', '{"assets":[],"floorplans":[],"theme":{},"settings":{}}', 'This file is not a tour project: it has no "scenes" list.'],
    ['assets not a list', '{"scenes":[],"assets":{},"floorplans":[],"theme":{},"settings":{}}', 'This file is not a tour project: it has no "assets" list.'],
    ['no floorplans', '{"scenes":[],"assets":[],"theme":{},"settings":{}}', 'This file is not a tour project: it has no "floorplans" list.'],
    ['no theme', '{"scenes":[],"assets":[],"floorplans":[],"settings":{}}', 'This file is not a tour project: it has no "theme" record.'],
    ['settings null', '{"scenes":[],"assets":[],"floorplans":[],"theme":{},"settings":null}', 'This file is not a tour project: it has no "settings" record.'],
    ['scene without hotspots', '{"scenes":[{"name":"Hall"}],"assets":[],"floorplans":[],"theme":{},"settings":{}}', 'This file is not a tour project: scene "Hall" has no "hotspots" list.'],
    ['scene not a record', '{"scenes":[null],"assets":[],"floorplans":[],"theme":{},"settings":{}}', 'This file is not a tour project: scene 1 is not a scene record.'],
  ])('refuses %s', (_name, text, message) => {
    expect(parseTourDocument(text)).toEqual({ ok: false, error: message });
  });

  it('accepts a byte-order mark', () => {
    expect(parseTourDocument('\uFEFF{"scenes":[],"assets":[],"floorplans":[],"theme":{},"settings":{}}').ok).toBe(true);
  });
});
