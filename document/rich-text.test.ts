import { describe, expect, it } from 'vitest';
import { escapeRichText, richInline, richTextToHtml, richTextToPlain, safeLinkUrl } from './index.ts';

describe('safeLinkUrl', () => {
  it.each([
    ['example.com', 'https://example.com/'],
    ['  Example.COM/a b ', 'https://example.com/a%20b'],
    ['http://shop.example.org/x?y=1', 'http://shop.example.org/x?y=1'],
    ['mailto:team@example.com', 'mailto:team@example.com'],
    ['tel:+4930123', 'tel:+4930123'],
    ['localhost', undefined],
    ['https://intranet/', undefined],
    ['ftp://files.example.com', undefined],
    ['javascript:alert(1)', undefined],
    [' JavaScript:alert(document.cookie)', undefined],
    ['java\u0000script:alert(1)', undefined],
    ['data:text/html,<script>alert(1)</script>', undefined],
    ['vbscript:msgbox', undefined],
    ['file:///etc/passwd', undefined],
    ['', undefined],
    ['   ', undefined],
    ['\u2028\u2029', undefined],
    [42, undefined],
    [null, undefined],
  ])('%o → %o', (input, expected) => {
    expect(safeLinkUrl(input)).toBe(expected);
  });
});

describe('richTextToHtml', () => {
  it('makes paragraphs at blank lines, line breaks inside, and drops blank lines', () => {
    expect(richTextToHtml('One\r\nTwo\r\n\r\n\r\nThree\n \nFour')).toBe('<p>One<br>Two</p><p>Three<br>Four</p>');
    expect(richTextToHtml('\n\n  \n\n')).toBe('');
  });

  it('turns a block of dash or bullet lines into a list, and a mixed block into a paragraph', () => {
    expect(richTextToHtml('- one\n  - two\n• three')).toBe('<ul><li>one</li><li>two</li><li>three</li></ul>');
    expect(richTextToHtml('- one\ntwo')).toBe('<p>- one<br>two</p>');
    expect(richTextToHtml('-no space')).toBe('<p>-no space</p>');
  });

  it('formats bold, italic and safe links', () => {
    expect(richInline('**bold** and *italic*')).toBe('<strong>bold</strong> and <em>italic</em>');
    expect(richInline('* not italic*')).toBe('* not italic*');
    expect(richInline('a **b*c** d')).toBe('a **b<em>c</em>* d');
    expect(richInline('[Site](example.com/?a=1&b=2)')).toBe(
      '<a href="https://example.com/?a=1&amp;b=2" target="_blank" rel="noopener noreferrer">Site</a>',
    );
    expect(richInline('[*Docs*](https://example.com/*x*)')).toBe(
      '<a href="https://example.com/*x*" target="_blank" rel="noopener noreferrer"><em>Docs</em></a>',
    );
  });

  // Hostile descriptions: no tag other than the markup's own, and no unsafe link, may come out.
  it.each([
    ['<script>alert(1)</script>', '<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>'],
    ['<img src=x onerror="alert(1)">', '<p>&lt;img src=x onerror=&quot;alert(1)&quot;&gt;</p>'],
    ['[click](javascript:alert(1))', '<p>click)</p>'],
    ['[click](JAVASCRIPT:void)', '<p>click</p>'],
    ['[x](data:text/html;base64,PHNjcmlwdD4=)', '<p>x</p>'],
    ['[x](https://ok.example.com/"onmouseover="alert(1))', '<p><a href="https://ok.example.com/&amp;quot;onmouseover=&amp;quot;alert(1" target="_blank" rel="noopener noreferrer">x</a>)</p>'],
    ['[x](mailto:a@b.c?subject=<b>)', '<p><a href="mailto:a@b.c?subject=&amp;lt;b&amp;gt;" target="_blank" rel="noopener noreferrer">x</a></p>'],
    ['[<b>label</b>](example.com)', '<p><a href="https://example.com/" target="_blank" rel="noopener noreferrer">&lt;b&gt;label&lt;/b&gt;</a></p>'],
    ["it's \"quoted\" & more", "<p>it's &quot;quoted&quot; &amp; more</p>"],
    ['line\u2028sep\u2029para', '<p>line\u2028sep\u2029para</p>'],
    ['\u00000\u0000', '<p>\uFFFD0\uFFFD</p>'],
  ])('%o is rendered harmlessly', (input, expected) => {
    const html = richTextToHtml(input);
    expect(html).toBe(expected);
    expect(html).not.toMatch(/<(?!\/?(p|br|ul|li|strong|em|a)[\s>])/);
    expect(html).not.toMatch(/href="(?!https?:|mailto:|tel:)/);
  });

  it('survives values that are not text', () => {
    expect(richTextToHtml(undefined)).toBe('');
    expect(richTextToHtml(null)).toBe('');
    expect(richTextToHtml(12)).toBe('<p>12</p>');
    expect(escapeRichText({ toString: () => '<x>' })).toBe('&lt;x&gt;');
  });
});

describe('richTextToPlain', () => {
  it('keeps link labels, drops emphasis markers and turns dashes into bullets', () => {
    expect(richTextToPlain('- **Safety** first\n- see [site](example.com) and *this*')).toBe('\u2022 Safety first\n\u2022 see site and this');
  });
});
