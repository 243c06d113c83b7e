// Renders the release notes (a small Markdown subset) into blocks for the "What's new" dialog.

export type InlinePart = { kind: 'text' | 'bold' | 'code'; text: string };
export type NotesBlock =
  | { kind: 'heading'; text: string }
  | { kind: 'list'; items: InlinePart[][] }
  | { kind: 'paragraph'; parts: InlinePart[] };

/** Bold between two pairs of asterisks and code between backquotes; nothing else is interpreted. */
export function parseInline(text: string): InlinePart[] {
  const parts: InlinePart[] = [];
  const pattern = /\*\*(.+?)\*\*|`([^`]+)`/g;
  let last = 0;
  for (let match = pattern.exec(text); match; match = pattern.exec(text)) {
    if (match.index > last) parts.push({ kind: 'text', text: text.slice(last, match.index) });
    if (match[1] !== undefined) parts.push({ kind: 'bold', text: match[1] });
    else parts.push({ kind: 'code', text: match[2] });
    last = match.index + match[0].length;
  }
  if (last < text.length) parts.push({ kind: 'text', text: text.slice(last) });
  return parts;
}

export function renderReleaseNotes(markdown: string): NotesBlock[] {
  const lines = markdown.replace(/\r\n?/g, '\n').split('\n');
  const start = lines.findIndex((line) => line.startsWith('## '));
  if (start < 0) return [];
  const blocks: NotesBlock[] = [];
  let list: string[] | null = null;
  let paragraph: string[] | null = null;
  const close = () => {
    if (list) blocks.push({ kind: 'list', items: list.map(parseInline) });
    if (paragraph) blocks.push({ kind: 'paragraph', parts: parseInline(paragraph.join(' ')) });
    list = null;
    paragraph = null;
  };
  for (const line of lines.slice(start)) {
    if (line.startsWith('## ')) {
      close();
      blocks.push({ kind: 'heading', text: line.slice(3) });
    } else if (line.startsWith('- ')) {
      if (paragraph) {
        blocks.push({ kind: 'paragraph', parts: parseInline(paragraph.join(' ')) });
        paragraph = null;
      }
      list = list ?? [];
      list.push(line.slice(2));
    } else if (/^\s+\S/.test(line) && list && list.length > 0) {
      list[list.length - 1] += ` ${line.trim()}`;
    } else if (line.trim() === '') {
      close();
    } else {
      if (list) {
        blocks.push({ kind: 'list', items: list.map(parseInline) });
        list = null;
      }
      paragraph = paragraph ?? [];
      paragraph.push(line.trim());
    }
  }
  close();
  return blocks;
}
