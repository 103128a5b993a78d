// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { characterCount, firstCharacters, initialOf, ordinal, plural, thousands, withArticle } from './words';

describe('ordinal', () => {
  it.each([
    [1, '1st'], [2, '2nd'], [3, '3rd'], [4, '4th'], [11, '11th'], [12, '12th'], [13, '13th'],
    [21, '21st'], [22, '22nd'], [23, '23rd'], [101, '101st'], [111, '111th'], [112, '112th'], [113, '113th'],
  ])('%i → %s', (n, text) => {
    expect(ordinal(n)).toBe(text);
  });
});

describe('plural', () => {
  it.each([
    [1, 'day', undefined, '1 day'],
    [0, 'day', undefined, '0 days'],
    [2, 'quiz', 'quizzes', '2 quizzes'],
  ])('%i %s', (count, one, many, text) => {
    expect(plural(count, one, many)).toBe(text);
  });
});

describe('thousands', () => {
  it.each([
    [0, '0'], [999, '999'], [1000, '1,000'], [1250, '1,250'], [1234567, '1,234,567'], [-4500, '-4,500'], [12.9, '12'],
  ])('%d → %s', (n, text) => {
    expect(thousands(n)).toBe(text);
  });
});

describe('withArticle', () => {
  it.each([
    ['Physics', 'a Physics'],
    ['English', 'an English'],
    ['economics', 'an economics'],
    ['Igbo', 'an Igbo'],
    ['Use of English', 'a Use of English'],
  ])('%s', (word, text) => {
    expect(withArticle(word)).toBe(text);
  });
});

describe('initialOf', () => {
  it.each([
    ['ada Obi', 'A'],
    ['  tolu', 'T'],
    ['', '?'],
    [null, '?'],
  ])('%j', (name, initial) => {
    expect(initialOf(name)).toBe(initial);
  });
});

describe('firstCharacters and characterCount', () => {
  // "😀" and "𝑥" are each one character and two UTF-16 units.
  it.each([
    ['short text stays whole', 'abc', 5, 'abc', 3],
    ['plain text is cut at the limit', 'abcdef', 4, 'abcd', 6],
    ['an emoji that would be cut in half is left out whole', 'ab😀', 3, 'ab😀', 3],
    ['emoji count as one character each', '😀😀😀', 2, '😀😀', 3],
    ['maths letters outside the basic plane too', 'x=𝑥+𝑦', 4, 'x=𝑥+', 5],
    ['a limit of nothing gives nothing', '😀', 0, '', 1],
  ])('%s', (_name, text, limit, cut, count) => {
    expect(firstCharacters(text, limit)).toBe(cut);
    expect(characterCount(text)).toBe(count);
  });

  it('never leaves half a character at the end, wherever the limit falls', () => {
    const text = 'a😀b😀😀c';
    for (let limit = 0; limit <= 7; limit += 1) {
      expect(firstCharacters(text, limit)).not.toMatch(/[\uD800-\uDBFF]$/);
    }
  });
});
