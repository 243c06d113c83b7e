import { describe, expect, it } from 'vitest';
import { mergedViewerSettings } from './settings.ts';

describe('viewer settings', () => {
  it('lays the viewer settings over the defaults', () => {
    expect(mergedViewerSettings(undefined)).toMatchObject({ sceneMenu: true, autoRotate: false, showHint: true, shareButton: true });
    expect(mergedViewerSettings({ autoRotate: true }).autoRotate).toBe(true);
  });
});
