// A licence file laid out for reading in the app: its hard line breaks belong to the file, not to
// the text, so each paragraph is joined into one and wraps to the sheet's width.

export interface LicenceParagraph {
  kind: 'heading' | 'text' | 'item';
  text: string;
}

/**
 * The file's paragraphs (blocks between blank lines), each joined into one line: a block that
 * starts with "#" is a heading (without the marks), an indented one a list item; a rule of
 * dashes is left out. Nothing of the wording changes.
 */
export function licenceParagraphs(file: string): LicenceParagraph[] {
  const paragraphs: LicenceParagraph[] = [];
  for (const block of file.replace(/\r\n?/g, '\n').split(/\n[ \t]*\n/)) {
    const lines = block.split('\n').filter((line) => line.trim() !== '');
    const first = lines[0];
    if (first === undefined) continue;
    const text = lines.map((line) => line.trim()).join(' ').replace(/\s+/g, ' ');
    if (/^-{3,}$/.test(text)) continue;
    if (text.startsWith('#')) paragraphs.push({ kind: 'heading', text: text.replace(/^#+\s*/, '') });
    else paragraphs.push({ kind: /^\s/.test(first) ? 'item' : 'text', text });
  }
  return paragraphs;
}
