import { describe, expect, it } from 'vitest';
import { BROCHURE_FILTER, LIBRARY_FILTER, MEDIA_FILTERS, PANORAMA_FILTER } from './kinds.ts';
import { dialogFilters, isHostFile } from './picked.ts';

describe('dialogFilters', () => {
  it.each([
    ['panoramas', PANORAMA_FILTER, ['jpg', 'jpeg', 'png', 'webp', 'mp4', 'm4v', 'webm']],
    ['brochure', BROCHURE_FILTER, ['pdf']],
    ['3D models (a catch-all type adds nothing)', MEDIA_FILTERS.object, ['glb', 'gltf']],
    ['documents, extensions and types', MEDIA_FILTERS.document, ['pdf', 'doc', 'docx', 'ppt', 'pptx', 'xls', 'xlsx', 'txt', 'md']],
    ['spaces and capitals', ' .PNG , IMAGE/GIF ', ['png', 'gif']],
  ])('%s', (_name, accept, extensions) => {
    expect(dialogFilters(accept)).toEqual([{ name: 'Supported files', extensions }]);
  });

  it('offers every extension of the library once', () => {
    const [filter] = dialogFilters(LIBRARY_FILTER);
    expect(new Set(filter.extensions).size).toBe(filter.extensions.length);
    for (const extension of ['jpg', 'gif', 'ogv', 'mp3', 'm4a', 'weba', 'pdf', 'glb']) expect(filter.extensions).toContain(extension);
  });

  it('leaves the dialog open to any file when the list names no extension', () => {
    expect(dialogFilters('application/octet-stream')).toEqual([]);
    expect(dialogFilters('')).toEqual([]);
  });
});

describe('isHostFile', () => {
  it('tells a file the host picked from the page’s own files', () => {
    expect(isHostFile({ name: 'a.jpg', type: 'image/jpeg', size: 3, hostToken: 'abc' })).toBe(true);
    expect(isHostFile(new File(['abc'], 'a.jpg', { type: 'image/jpeg' }))).toBe(false);
  });
});
