// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { initialOf, ordinal, plural, thousands, withArticle } from './words';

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
