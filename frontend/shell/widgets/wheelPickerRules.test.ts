// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { indexAtOffset, settledChange, stepIndex, wheelIndexOf, wheelRowLook } from './wheelPickerRules';

const years = [2019, 2020, 2021, 2022, 2023];

describe('wheelIndexOf', () => {
  it.each([
    [2021, 2],
    [2019, 0],
    [1999, 0],
  ])('%s → %s', (value, index) => {
    expect(wheelIndexOf(years, value)).toBe(index);
  });
});

describe('indexAtOffset', () => {
  it.each([
    [0, 0],
    [21, 0],
    [22, 1],
    [88, 2],
    [-120, 0],
    [5000, 4],
  ])('offset %s → row %s of five', (offset, index) => {
    expect(indexAtOffset(offset, 5)).toBe(index);
  });

  it('stays at 0 for an empty list', () => {
    expect(indexAtOffset(300, 0)).toBe(0);
  });
});

describe('stepIndex', () => {
  it.each([
    [2, 1, 3],
    [2, -1, 1],
    [0, -1, 0],
    [4, 1, 4],
    [1, 7, 4],
    [3, -3, 0],
  ])('from %s by %s → %s', (current, rows, index) => {
    expect(stepIndex(current, rows, 5)).toBe(index);
  });
});

describe('settledChange', () => {
  it.each([
    ['reports a different item', years, 3, 2021, { item: 2022 }],
    ['stays quiet on the value itself', years, 2, 2021, null],
    ['reports the first item when the value is not among the items', years, 0, 1999, { item: 2019 }],
    ['reports nothing for an empty list', [], 0, 2019, null],
  ])('%s', (_name, items, index, value, change) => {
    expect(settledChange(items, index, value)).toEqual(change);
  });
});

describe('wheelRowLook', () => {
  it.each([
    [0, { fontSize: 20, bold: true, opacity: 1 }],
    [1, { fontSize: 18, bold: false, opacity: 0.55 }],
    [-1, { fontSize: 18, bold: false, opacity: 0.55 }],
    [2, { fontSize: 16, bold: false, opacity: 0.25 }],
    [-4, { fontSize: 16, bold: false, opacity: 0.25 }],
  ])('distance %s', (distance, look) => {
    expect(wheelRowLook(distance)).toEqual(look);
  });
});
