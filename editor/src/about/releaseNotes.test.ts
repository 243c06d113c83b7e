import { describe, expect, it } from 'vitest';
import { renderReleaseNotes } from './releaseNotes.ts';
import { appDetails, windowsVersion } from './appDetails.ts';

describe('release notes', () => {
  it('skips the introduction, joins indented continuation lines and ends a list at plain text', () => {
    const blocks = renderReleaseNotes(
      '# Title\r\nIntro text\r\n## 2.0\n- **New** item\n  continued here\n- with `code`\nplain line\n- second list\n\n## 1.0\nA paragraph\nwrapped\n',
    );
    expect(blocks).toEqual([
      { kind: 'heading', text: '2.0' },
      {
        kind: 'list',
        items: [
          [
            { kind: 'bold', text: 'New' },
            { kind: 'text', text: ' item continued here' },
          ],
          [
            { kind: 'text', text: 'with ' },
            { kind: 'code', text: 'code' },
          ],
        ],
      },
      { kind: 'paragraph', parts: [{ kind: 'text', text: 'plain line' }] },
      { kind: 'list', items: [[{ kind: 'text', text: 'second list' }]] },
      { kind: 'heading', text: '1.0' },
      { kind: 'paragraph', parts: [{ kind: 'text', text: 'A paragraph wrapped' }] },
    ]);
  });
});

describe('app details', () => {
  const facts = { userAgent: 'Mozilla/5.0 (X11; Linux x86_64)', platform: 'Linux x86_64', screenWidth: 1920, screenHeight: 1080 };
  it.each([
    [{ ...facts, platformMajorVersion: 15 }, 'Windows 11'],
    [{ ...facts, platformMajorVersion: 10 }, 'Windows 10'],
    [{ ...facts, userAgent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)' }, 'Windows 10 or 11'],
    [facts, 'Linux x86_64'],
    [{ ...facts, platform: '' }, 'Unknown system'],
  ])('system %#', (f, expected) => {
    expect(windowsVersion(f)).toBe(expected);
  });
  it('has three lines', () => {
    expect(appDetails(facts)).toBe('Orivex Studio 1.3.4\nSystem: Linux x86_64\nScreen: 1920 x 1080');
  });
});
