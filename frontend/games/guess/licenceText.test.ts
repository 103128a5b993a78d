// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { licenceParagraphs } from './licenceText';

describe('licenceParagraphs', () => {
  it.each([
    ['joins a paragraph broken across lines', 'Permission is hereby granted, free of\ncharge, to any person.', [{ kind: 'text', text: 'Permission is hereby granted, free of charge, to any person.' }]],
    ['keeps paragraphs apart at blank lines, also ones holding spaces', 'First one.\n \nSecond\none.', [{ kind: 'text', text: 'First one.' }, { kind: 'text', text: 'Second one.' }]],
    ['reads Windows line ends', 'One\r\nline.\r\n\r\nTwo.', [{ kind: 'text', text: 'One line.' }, { kind: 'text', text: 'Two.' }]],
    ['takes the marks off a heading', '## ODC Open Database License (ODbL)\n\n### Preamble', [{ kind: 'heading', text: 'ODC Open Database License (ODbL)' }, { kind: 'heading', text: 'Preamble' }]],
    ['marks an indented block as a list item', '4.2 Notices. If You:\n\n  a. Do so only under\n  this License;', [{ kind: 'text', text: '4.2 Notices. If You:' }, { kind: 'item', text: 'a. Do so only under this License;' }]],
    ['leaves out a rule and empty space around the text', '\n\nAbove\n\n------\n\nBelow\n\n\n', [{ kind: 'text', text: 'Above' }, { kind: 'text', text: 'Below' }]],
    ['keeps a short dash inside the wording', 'Version - 1.0', [{ kind: 'text', text: 'Version - 1.0' }]],
  ])('%s', (_, file, paragraphs) => {
    expect(licenceParagraphs(file)).toEqual(paragraphs);
  });

  it('changes nothing of the wording but the spacing', () => {
    const file = 'Copyright 2013 Someone\n\nPermission to use, copy, modify,\nand/or distribute this software.\n\nTHE SOFTWARE IS PROVIDED "AS IS".\n';
    const words = (text: string) => text.split(/\s+/).filter(Boolean);
    expect(words(licenceParagraphs(file).map((paragraph) => paragraph.text).join(' '))).toEqual(words(file));
  });
});
