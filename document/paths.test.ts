import { describe, expect, it } from 'vitest';
import { isUnsafeAssetPath, safeRelativePath } from './index.ts';

describe('the relative-path rule', () => {
  it.each([
    ['assets/pic.jpg', 'assets/pic.jpg'],
    ['  assets/pic.jpg  ', 'assets/pic.jpg'],
    ['images/generated-panorama-1.jpg', 'images/generated-panorama-1.jpg'],
    ['a/b/c.glb', 'a/b/c.glb'],
    ['..pic.jpg', '..pic.jpg'],
    ['', null],
    ['   ', null],
    ['../../.ssh/id_ed25519', null],
    ['assets/../project.json', null],
    ['assets/./pic.jpg', null],
    ['/etc/passwd', null],
    ['\\\\server\\share\\pic.jpg', null],
    ['assets\\pic.jpg', null],
    ['assets/.\\pic.jpg', null],
    ['C:/Users/x/pic.jpg', null],
    ['c:pic.jpg', null],
    ['https://example.com/pic.jpg', null],
    ['assets//pic.jpg', null],
    ['assets/', null],
    ['..', null],
  ])('%j → %j', (path, expected) => {
    expect(safeRelativePath(path)).toBe(expected);
  });

  it.each([
    [undefined, false],
    ['', false],
    ['assets/a.jpg', false],
    ['../a.jpg', true],
    [42, true],
    [{ path: 'assets/a.jpg' }, true],
    [['assets', 'a.jpg'], true],
  ])('an asset path %j is unsafe: %j', (path, unsafe) => {
    expect(isUnsafeAssetPath(path)).toBe(unsafe);
  });
});
