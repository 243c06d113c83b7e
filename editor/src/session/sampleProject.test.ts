import { afterEach, describe, expect, it } from 'vitest';
import { EditorSession } from './session.ts';
import { fakeHost, MemoryStorage } from './testHost.ts';
import { SAMPLE_PROJECT_PATH } from '../constants.ts';
import { dataUrlBase64 } from '../persistence/inlineAssets.ts';

describe('the built-in sample with the host', () => {
  let session: EditorSession;
  afterEach(() => session.dispose());

  it('becomes a managed project before anything is stored for it, keeping the media it holds in memory', async () => {
    const host = fakeHost();
    session = new EditorSession({ host, storage: new MemoryStorage() });
    const model = session.getState().document.assets.find((a) => a.dataUrl)!;
    expect(session.getState().projectPath).toBe(SAMPLE_PROJECT_PATH);

    const [first, second] = await Promise.all([session.files.ensureProjectFolder(), session.files.ensureProjectFolder()]);
    expect(second).toBe(first);
    expect(first).toBe(`${host.projectsRoot}/Orivex Studio Showcase/project.json`);
    expect(host.calls.filter((c) => c.command === 'create_project_folder')).toHaveLength(1);
    expect(session.getState().projectPath).toBe(first);
    expect(session.getState().dirty).toBe(false);

    // The project file on disk names the model's stored copy, which holds the model's bytes.
    const saved = JSON.parse(host.files.get(first)!);
    expect(saved.id).not.toBe('sample-showcase-tour');
    const record = saved.assets.find((a: { id: string }) => a.id === model.id);
    expect(record.relativePath).toMatch(/^assets\//);
    expect(host.files.get(first.replace('project.json', record.relativePath))).toBe(dataUrlBase64(model.dataUrl!));
    expect(host.calls.every((c) => (c.args.request as { projectPath?: string } | undefined)?.projectPath !== SAMPLE_PROJECT_PATH)).toBe(true);
  });

  it('Save of an edited sample writes a new project with the media and the edit', async () => {
    const host = fakeHost();
    session = new EditorSession({ host, storage: new MemoryStorage() });
    session.commit({ ...session.getState().document, name: 'My Plant' });
    expect(await session.files.save()).toBe(true);
    const path = session.getState().projectPath;
    expect(path).toBe(`${host.projectsRoot}/My Plant/project.json`);
    const saved = JSON.parse(host.files.get(path)!);
    expect(saved.name).toBe('My Plant');
    const stored = saved.assets.filter((a: { relativePath: string }) => a.relativePath.startsWith('assets/'));
    expect(stored.map((a: { relativePath: string }) => host.files.has(path.replace('project.json', a.relativePath)))).toEqual([true]);
    // Undo reaches the sample's state inside the new project, not the sample's identity.
    session.undo();
    expect(session.getState().document.id).toBe(saved.id);
    expect(session.getState().document.name).toBe('Orivex Studio Showcase');
  });
});

describe('dataUrlBase64', () => {
  it.each([
    ['data:model/gltf-binary;base64,Z2xURg==', 'Z2xURg=='],
    ['data:text/plain;charset=utf-8,h%C3%A9', btoa('h\u00c3\u00a9')],
    ['data:,abc', 'YWJj'],
  ])('%s', (url, expected) => {
    expect(dataUrlBase64(url)).toBe(expected);
  });
});
