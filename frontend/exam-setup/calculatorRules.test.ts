// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { type CalculatorKey, calculatorKeySize, calculatorReducer, type CalculatorState, type CalculatorVariant, displayFontSize, INITIAL_CALCULATOR } from './calculatorRules';

/** Presses the keys, given as one text with a space between keys. */
function press(variant: CalculatorVariant, keys: string, from: CalculatorState = INITIAL_CALCULATOR): CalculatorState {
  return keys
    .split(' ')
    .filter(Boolean)
    .reduce((state, key) => calculatorReducer(state, { key: key as CalculatorKey, variant }), from);
}

describe('the panel', () => {
  it.each<[string, string, string]>([
    // keys, display, formula line
    ['', '0', ''],
    ['7', '7', '7'],
    ['0 0 7', '7', '007'],
    ['2 + 3 =', '5', '2 + 3 = '],
    ['2 + 3 = 4 x 2 =', '8', '4 x 2 = '],
    ['2 + 3 = + 1 =', '6', '5 + 1 = '],
    ['5 + =', '10', '5 +  = '],
    ['5 + -', '10', '10 - '],
    ['9 - 4 / 2 =', '2.5', '5 / 2 = '],
    ['1 / 0 =', 'Infinity', '1 / 0 = '],
    ['. 1 + . 2 =', '0.30000000000000004', '0.1 + .2 = '],
    ['1 . 5 . 2', '1.52', '1.52'],
    ['2 + 3 = . 5', '.5', '.5'],
    ['2 + .', '.', '2 + .'],
    ['8 = =', '8', '8'],
    ['4 + 5 C', '0', ''],
    ['4 % ±', '4', '4'],
  ])('"%s" shows %s under "%s"', (keys, display, line) => {
    expect(press('panel', keys)).toMatchObject({ display, line });
  });

  it('starts a new number after an operator or "=" and continues from a result', () => {
    expect(press('panel', '2 + 3 =')).toEqual({ display: '5', line: '2 + 3 = ', accumulator: null, pending: null, fresh: true });
    expect(press('panel', '2 + 3 +')).toEqual({ display: '5', line: '5 + ', accumulator: 5, pending: '+', fresh: true });
    expect(press('panel', '4 + 5 C')).toEqual(INITIAL_CALCULATOR);
  });
});

describe('the screen', () => {
  it.each<[string, string, string]>([
    ['2 + 3 =', '5', '2 + 3= 5'],
    ['2 + 3 = 7', '7', '7'],
    ['2 + 3 = + 1 =', '6', '2 + 3= 5 + 1= 6'],
    ['5 + =', '10', '5 + = 10'],
    ['5 + -', '10', '5 +  - '],
    ['6 ÷ 4 × 2 =', '3', '6 ÷ 4 × 2= 3'],
    ['1 ÷ 0 =', 'Infinity', '1 ÷ 0= Infinity'],
    ['. 5', '0.5', '.5'],
    ['3 + . 5 =', '3.5', '3 + 0.5= 3.5'],
    ['2 + 3 = . 5', '0.5', '0.5'],
    ['1 . . 5', '1.5', '1.5'],
    ['±', '0', ''],
    ['5 ±', '-5', '-5'],
    ['5 ± ±', '5', '5'],
    ['5 0 %', '0.5', '0.5'],
    ['2 + 5 0 % =', '2.5', '0.5= 2.5'],
    ['9 ± × 2 =', '-18', '-9 × 2= -18'],
    ['9 + 1 C', '0', ''],
  ])('"%s" shows %s under "%s"', (keys, display, line) => {
    expect(press('screen', keys)).toMatchObject({ display, line });
  });
});

describe('displayFontSize', () => {
  it.each<[string, number]>([
    ['12345678', 64],
    ['123456789', 56],
    ['0.30000000000000004', 26],
    ['1'.repeat(60), 20],
  ])('"%s" is drawn at %i', (text, size) => {
    expect(displayFontSize(text, 64, 8)).toBe(size);
  });
});

describe('calculatorKeySize', () => {
  it.each<[string, number, number, number]>([
    ['a phone, by its width', 390, 844, 75],
    ['a wide desktop card, by its height', 960, 756, 103],
    ['a tiny window, at the smallest', 200, 300, 44],
  ])('%s', (_name, width, height, size) => {
    expect(calculatorKeySize(width, height)).toBe(size);
  });
});
