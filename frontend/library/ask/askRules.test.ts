// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { askBody, askFailureText, askPlaceholder, askSubtitle, botBubbleColor, messageId, type PageReadability, readabilityWithoutProbe } from './askRules';

describe('askBody', () => {
  it.each([
    ['the page goes along with its text', '  Quiz me  ', 'Cell biology', 4, 'Cells divide.', { message: 'Quiz me', reading: { title: 'Cell biology', page: 4, text: 'Cells divide.' } }],
    ['an untitled document is "A note"', 'Why?', '', 2, 'Text', { message: 'Why?', reading: { title: 'A note', page: 2, text: 'Text' } }],
    ['a blank title is "A note" too', 'Why?', '   ', 2, 'Text', { message: 'Why?', reading: { title: 'A note', page: 2, text: 'Text' } }],
    ['no page text, no reading', 'Why?', 'Cell biology', 4, '', { message: 'Why?' }],
  ])('%s', (_name, question, title, page, text, expected) => {
    expect(askBody(question, title, page, text)).toEqual(expected);
  });
});

describe('askSubtitle', () => {
  it.each<[boolean, PageReadability, number, string]>([
    [false, 'readable', 4, "Vale can't read this file, but you can still ask"],
    [true, 'unreadable', 4, "Page 4 is a scanned image, so Vale can't read it. It answers from your question alone."],
    [true, 'readable', 4, 'Vale reads page 4 with your question'],
    [true, 'unknown', 4, 'Vale reads page 4 with your question'],
    [true, 'unknown', 0, 'Opening the note…'],
  ])('canReadPage %s, %s, page %i: %s', (canReadPage, readability, page, expected) => {
    expect(askSubtitle(canReadPage, readability, page)).toBe(expected);
  });
});

describe('the small rules', () => {
  it.each([
    [false, 4, 'unreadable'],
    [false, 0, 'unreadable'],
    [true, 0, 'unknown'],
    [true, 3, null],
  ])('a change to canReadPage %s on page %i settles %s without a probe', (canReadPage, page, expected) => {
    expect(readabilityWithoutProbe(canReadPage, page)).toBe(expected);
  });

  it('names the document in the placeholder, or "this note"', () => {
    expect(askPlaceholder('Organic chemistry')).toBe('Ask anything about Organic chemistry');
    expect(askPlaceholder(' ')).toBe('Ask anything about this note');
  });

  it('falls back to its own failure text', () => {
    expect(askFailureText('Vale is resting')).toBe('Vale is resting');
    expect(askFailureText(undefined)).toBe('Vale could not answer. Try again in a moment.');
    expect(askFailureText('  ')).toBe('Vale could not answer. Try again in a moment.');
  });

  it('greys the bot bubble on the white theme only', () => {
    expect(botBubbleColor('#FFFFFF', '#E2E8F0')).toBe('#F1F5F9');
    expect(botBubbleColor('#0B1220', '#1E293B')).toBe('#1E293B');
  });

  it('never gives two messages of one millisecond the same id', () => {
    const ids = [messageId(1000), messageId(1000), messageId(999)];
    expect(new Set(ids).size).toBe(3);
  });
});
